#pragma once
// A document as JSON, the form the mvdoc tool prints and builds from.
#include "Unit_Word.h"

#include <QJsonObject>

// The document as JSON, as the mvdoc tool prints it: {"body": [paragraph texts
// outside tables], "footers": [texts], "bookmarks": [names], "tables": [{"rows":
// [[{"text", "span", "fill" (RRGGBB or null), "bold"}]]}]}.
QJsonObject DocumentToJson(const Document& ADocument);

// A new .docx package from a template source: {"page": {"top", "right", "bottom",
// "left"} in mm, "font", "size", "footer": [paragraphs], "body": [blocks]}. A block is
// a paragraph (a text, or {"text" or "runs", "bold", "italic", "size", "align",
// "color", "before", "after"}), {"bookmark": name}, {"pagebreak": true} or {"table":
// {"widths": [mm], "borders": "none"|"grid", "rows": [{"height": pt, "cells": [cell]}]}}
// with a cell a text or {"text", "span", "bold", "fill", "align", "size", "color",
// "box", "valign"}. Raises EWordError for a form it cannot build.
QByteArray DocxFromJson(const QJsonObject& AForm);
