// A printed sheet's layout: an HTML/CSS text (the subset QTextDocument renders)
// with named places that a ReportData fills, and the paper it goes on.
//
// The template text may hold:
//   <meta name="page" content="A4">          A4 sheet (the default), or "ticket80":
//                                             an 80 mm roll, as long as its content
//   <meta name="margins" content="12">        margins in mm: one value, or top right bottom left
//   {{Name}}                                  the field's text, escaped, line breaks kept
//   {{#Name}} … {{/Name}}                     kept only when the field has a text or
//                                             the table of that name has rows
//   {{columns:Lines}}                         the table's header row (<thead>, repeated on
//                                             every page) with the column captions
//   {{rows:Lines}}                            one <tr> per row of the table
// Templates are data files: the program's own lie in its resources
// (reports/<name>.html); a studio may lay out its own sheet as
// <program folder>/Reports/<name>.html, which is then taken instead.
#pragma once
#include "framework/ReportData.h"

#include <QMarginsF>
#include <QString>
#include <optional>

namespace tyke {

enum class ReportPaper { A4, Ticket80 };

class ReportTemplate {
public:
    // The studio's own file when there is one, else the program's. Nothing when
    // neither can be read.
    static std::optional<ReportTemplate> load(const QString &name);
    // From a file; nothing when it cannot be read.
    static std::optional<ReportTemplate> fromFile(const QString &path);
    static ReportTemplate fromHtml(const QString &html);

    const QString &html() const { return m_html; }
    ReportPaper paper() const { return m_paper; }
    const QMarginsF &marginsMm() const { return m_margins; }
    // Where the text came from (a file path or a resource path).
    const QString &source() const { return m_source; }

    // The template with every place filled; every value HTML-escaped.
    QString fill(const ReportData &data) const;

    // The folder a studio's own templates are looked for in (AppPath + "Reports/").
    static QString studioFolder();

private:
    QString m_html;
    QString m_source;
    ReportPaper m_paper = ReportPaper::A4;
    QMarginsF m_margins{12, 12, 12, 12}; // left, top, right, bottom
};

// A value as HTML text: escaped, line breaks as <br/>.
QString reportEscaped(const QString &text);

} // namespace tyke
