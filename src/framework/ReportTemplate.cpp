/*
 * Reads a sheet layout and turns it into finished HTML in two stages. load picks a path and hands
 * it to fromFile, which reads the text and passes it to fromHtml, where the meta tags settle paper
 * and margins. fill then works on a copy of the stored text: it resolves sections until none is
 * left, and afterwards replaces the places in a single pass. The helpers build the table markup,
 * and cell, caption and field texts go through reportEscaped on their way in.
 */
#include "framework/ReportTemplate.h"

#include "foundation/AppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tyke {

namespace {

const QRegularExpression &metaPattern()
{
    // The tag is matched as text: name must come before content and both values need double
    // quotes. A tag written otherwise is passed over and the defaults stay.
    static const QRegularExpression re(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"(page|margins)\"\\s+content\\s*=\\s*\"([^\"]*)\"\\s*/?>"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// {{#Name}} … {{/Name}}, innermost first through the lazy body.
const QRegularExpression &sectionPattern()
{
    // The back-reference ties the closing tag to the opening name, so {{#A}}x{{#B}}y{{/B}}z{{/A}}
    // matches as A with B inside its body.
    static const QRegularExpression re(QStringLiteral("\\{\\{#([A-Za-z_][A-Za-z0-9_]*)\\}\\}(.*?)\\{\\{/\\1\\}\\}"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression &placePattern()
{
    // Group 1 keeps its colon and is empty for a plain field; fill tells the kinds of place apart
    // by it.
    static const QRegularExpression re(QStringLiteral("\\{\\{(columns:|rows:)?([A-Za-z_][A-Za-z0-9_]*)\\}\\}"));
    return re;
}

QString cellHtml(const char *tag, const QString &text, bool right)
{
    // The three-argument arg() substitutes in one go, so a "%1" inside the cell text stays as it
    // is.
    return QStringLiteral("<%1%2>%3</%1>")
        .arg(QLatin1String(tag), right ? QStringLiteral(" align=\"right\"") : QString(), reportEscaped(text));
}

QString columnsHtml(const ReportTable &t)
{
    QString out = QStringLiteral("<thead><tr>");
    for (const ReportColumn &c : t.columns)
        out += cellHtml("th", c.caption, c.alignRight);
    return out + QStringLiteral("</tr></thead>");
}

QString rowsHtml(const ReportTable &t)
{
    QString out;
    for (const QStringList &row : t.rows) {
        out += QStringLiteral("<tr>");
        // The columns set the width: with 4 columns, a row of 3 texts gets an empty fourth cell,
        // and a fifth text would be left out.
        for (int c = 0; c < t.columns.size(); ++c)
            out += cellHtml("td", c < row.size() ? row[c] : QString(), t.columns[c].alignRight);
        out += QStringLiteral("</tr>");
    }
    return out;
}

bool sectionShown(const ReportData &data, const QString &name)
{
    const ReportTable *t = data.table(name);
    return data.hasField(name) || (t && !t->isEmpty());
}

} // namespace

QString reportEscaped(const QString &text)
{
    // Escaping comes first; done later, it would turn the <br/> tags into visible text.
    QString s = text.toHtmlEscaped();
    // The pair is replaced before the lone '\r', otherwise one Windows line end would give two
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return s;
}

QString ReportTemplate::studioFolder() { return appFolders().AppPath + QStringLiteral("Reports/"); }

std::optional<ReportTemplate> ReportTemplate::load(const QString &name)
{
    // Only a plain name: it becomes part of a path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plain.match(name).hasMatch())
        return std::nullopt;
    const QString own = studioFolder() + name + QStringLiteral(".html");
    // With an empty AppPath the path would be relative and depend on the current directory, so
    // only the resource is used then.
    if (!appFolders().AppPath.isEmpty() && QFileInfo::exists(own))
        return fromFile(own);
    return fromFile(QStringLiteral(":/tykeshot/reports/") + name + QStringLiteral(".html"));
}

std::optional<ReportTemplate> ReportTemplate::fromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    ReportTemplate t = fromHtml(QString::fromUtf8(f.readAll()));
    // Set after fromHtml, which builds a new object with an empty source.
    t.m_source = path;
    return t;
}

ReportTemplate ReportTemplate::fromHtml(const QString &html)
{
    ReportTemplate t;
    t.m_html = html;
    bool marginsGiven = false;
    auto it = metaPattern().globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString key = m.captured(1).toLower();
        const QString value = m.captured(2).trimmed();
        if (key == QLatin1String("page")) {
            t.m_paper = value.compare(QLatin1String("ticket80"), Qt::CaseInsensitive) == 0 ? ReportPaper::Ticket80
                                                                                            : ReportPaper::A4;
        } else {
            QList<double> mm;
            for (const QString &part : value.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
                bool ok = false;
                const double v = part.toDouble(&ok);
                // The first part that is no number or lies outside 0 to 60 ends the list.
                if (!ok || v < 0 || v > 60)
                    break;
                mm << v;
            }
            // The text runs top, right, bottom, left, but QMarginsF takes left, top, right,
            // bottom: "10 20 30 40" becomes (40, 10, 20, 30). Two or three numbers change nothing.
            if (mm.size() == 1)
                t.m_margins = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
            else if (mm.size() == 4)
                t.m_margins = QMarginsF(mm[3], mm[0], mm[1], mm[2]);
            // Only margins that took effect count. The roll's default waits until after the loop
            // because the page tag may come later than the margins tag.
            marginsGiven = marginsGiven || mm.size() == 1 || mm.size() == 4;
        }
    }
    // A roll has little paper to spare.
    if (t.m_paper == ReportPaper::Ticket80 && !marginsGiven)
        t.m_margins = QMarginsF(3, 3, 3, 3);
    return t;
}

QString ReportTemplate::fill(const ReportData &data) const
{
    // Sections first: what they keep may hold places of its own.
    QString text = m_html;
    // The search restarts from the beginning after each replacement, since a kept body may hold
    // further sections. Each round removes a pair of tags, so the loop ends.
    for (;;) {
        const auto m = sectionPattern().match(text);
        if (!m.hasMatch())
            break;
        text.replace(m.capturedStart(), m.capturedLength(),
                     sectionShown(data, m.captured(1)) ? m.captured(2) : QString());
    }
    // One pass over the places: a value is never read again as a template.
    QString out;
    qsizetype at = 0;
    auto it = placePattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString kind = m.captured(1);
        const QString name = m.captured(2);
        // A columns or rows place whose table is unknown adds nothing and so disappears from the
        // sheet.
        if (kind.isEmpty()) {
            out += reportEscaped(data.field(name));
        } else if (const ReportTable *t = data.table(name)) {
            out += kind == QLatin1String("columns:") ? columnsHtml(*t) : rowsHtml(*t);
        }
    }
    // The tail after the last place; without places this is the whole text.
    out += QStringView(text).mid(at);
    return out;
}

} // namespace tyke
