#pragma once
// The list of variable class names as the category dialog edits it.
#include <QString>
#include <QStringList>
#include <vector>

class TModelContext;

// The list the category dialog edits: the two fixed classes (number 0, former title "/"),
// then one row per variable class with its number, its title and the title it had when
// the dialog was filled ("-" for a row added in the dialog). Each operation answers the
// message to show when it is refused, empty when it was done.
class TKostCategorieList {
public:
    struct TItem {
        int Nr = 0;
        QString Titel;
        QString OrgTitel;
        bool Fixed() const { return Nr == 0; }
    };

    TKostCategorieList();

    void AddTitel(const QString& ATitel);
    // The variable rows.
    int Count() const { return int(FItems.size()) - cFixedCount; }
    // Variable row AIndex (0 = the first): its title now, and its former title.
    QString GetTitel(int AIndex, QString& AOrgTitel) const;

    // Every row, fixed ones first, as the list shows them.
    const std::vector<TItem>& Items() const { return FItems; }
    // "n - Title|former title"; the list draws the part before "|".
    static QString ItemText(const TItem& AItem);
    // The title of a row's shown text: what follows its first "-", trimmed.
    static QString TitleOfItemText(const QString& AText);

    // Appends a row with the next number; AItem becomes its position.
    QString New(const QString& ATitel, int& AItem);
    QString Rename(int AItem, const QString& ATitel);
    // Row AItem changes number and place with its neighbour; false when it may not move.
    bool MoveUp(int AItem);
    bool MoveDown(int AItem);
    // The other rows keep their numbers.
    QString Delete(int AItem, const TModelContext& AContext);

private:
    static constexpr int cFixedCount = 2;
    QString DuplicateOf(const QString& ATitel) const;
    std::vector<TItem> FItems;
};
