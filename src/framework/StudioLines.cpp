/*
 * Reads the first row of one query and shapes it into trimmed texts for printing, putting a
 * caption before telephone and address.
 */
#include "framework/StudioLines.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "framework/CaptionText.h"
#include "resources/StringTable.h"

namespace tyke {

StudioLines StudioLines::read(Database &db, const TCatalogue *catalogue)
{
    StudioLines out;
    ResultSet rs;
    // A failed query and an empty result end alike, with the texts left empty.
    if (!db.connection().select(Str(QStringLiteral("Reports/StudioSql")), rs) || rs.isEmpty())
        return out;
    auto line = [&](const QString &field) {
        const QString value = rs.text(0, field).trimmed();
        if (value.isEmpty())
            return QString();
        // Without a catalogue, or when the cleaned caption is empty, the field name serves
        // instead, as in "Tel: 123".
        QString caption = catalogue ? CleanCaption(catalogue->FieldDisplayName(QStringLiteral("U_Company"), field)) : QString();
        return (caption.isEmpty() ? field : caption) + QStringLiteral(": ") + value;
    };
    out.name = rs.text(0, QStringLiteral("Name")).trimmed();
    out.tel = line(QStringLiteral("Tel"));
    out.address = line(QStringLiteral("Address"));
    out.footer = rs.text(0, QStringLiteral("Remark")).trimmed();
    return out;
}

} // namespace tyke
