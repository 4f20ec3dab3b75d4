#pragma once
// The developers' test list.
#include "Form_BaseParent.h"

class QLineEdit;

// The developers' test list: a base grid form with one extra edit and no
// behaviour of its own, to try the base form.
class TFormTest : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormTest(QWidget* AOwner = nullptr);
    QLineEdit* Edit1;
};
