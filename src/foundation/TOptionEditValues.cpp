/*
 * Carries the options between the store and a plain struct that can be edited freely in between.
 * Both load and save use the global rows, and both force numbers into range, since the public
 * fields may have been given other values in the meantime. Keys are written one at a time, so a
 * failure leaves the earlier ones stored.
 */
#include "foundation/TOptionEditValues.h"

#include "foundation/StoredTextCipher.h"
#include "foundation/TOptionStore.h"

#include <QDir>
#include <QList>
#include <QPair>

namespace tyke {
namespace {
QString flag(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }
}

// Position i belongs to remindDays[i], so reordering the keys changes which reminder an index
// means.
const std::array<const char *, 11> &TOptionEditValues::remindKeys()
{
    static const std::array<const char *, 11> keys{
        "DefaultBirthdayRemind",  "DefaultReserveDateRemind",   "DefaultTakeDateRemind",
        "DefaultSelectDateRemind", "DefaultDesignDateRemind",   "DefaultPublishedDateRemind",
        "DefaultGetDateRemind",   "DefaultBirthday30Remind",    "DefaultBirthday100Remind",
        "DefaultBirthday180Remind", "DefaultBirthday270Remind"};
    return keys;
}

TOptionEditValues TOptionEditValues::load(const TOptionStore &o, const QString &backupDir)
{
    TOptionEditValues v;
    v.UseRight = o.isTrue(QStringLiteral("UseRight"), true);
    v.UseSalePassword = o.isTrue(QStringLiteral("UseSalePassword"), true);
    // With the switch off the stored password is not even decoded, and the field stays empty.
    if (v.UseSalePassword)
        v.DefaultSalePassword = SecretFromStored(o.GetOption(QStringLiteral("DefaultSalePassword"), true));
    v.UseAutoBackup = o.isNotFalse(QStringLiteral("UseAutoBackup"), true);
    v.BackupPath = backupDir;
    // Missing or non-numeric text gives 0; 45 becomes 30 and -3 becomes 0.
    for (size_t i = 0; i < remindKeys().size(); ++i)
        v.remindDays[i] = qBound(0, o.integer(QLatin1String(remindKeys()[i]), true, 0), 30);
    const int slot = o.integer(QStringLiteral("ReserveSlotMinutes"), true, 60);
    // Zero or less counts as not set and gives 60; otherwise 3 is raised to 5 and 600 cut to 480.
    v.ReserveSlotMinutes = slot > 0 ? qBound(kSlotMin, slot, kSlotMax) : 60;
    return v;
}

QString TOptionEditValues::normalisedFolder(const QString &folder)
{
    // On Windows "D:/Data" becomes "D:\Data" here, gains a backslash and is returned as
    // "D:/Data/".
    QString f = QDir::toNativeSeparators(folder.trimmed());
    // A separator added to an empty folder would name the root.
    if (f.isEmpty())
        return f;
    const QChar sep = QDir::separator();
    if (!f.endsWith(sep))
        f += sep;
    return QDir::fromNativeSeparators(f);
}

bool TOptionEditValues::save(TOptionStore &o)
{
    if (!UseSalePassword)
        DefaultSalePassword.clear();
    if (UseAutoBackup)
        BackupPath = normalisedFolder(BackupPath);
    QList<QPair<QString, QString>> writes{
        {QStringLiteral("UseRight"), flag(UseRight)},
        {QStringLiteral("UseSalePassword"), flag(UseSalePassword)},
        {QStringLiteral("DefaultSalePassword"), EncipherText(DefaultSalePassword)}, // never in the clear
        {QStringLiteral("UseAutoBackup"), flag(UseAutoBackup)},
    };
    // With automatic backup off, the stored path is left untouched.
    if (UseAutoBackup)
        writes.append({QStringLiteral("BackupPath"), BackupPath});
    for (size_t i = 0; i < remindKeys().size(); ++i)
        writes.append({QLatin1String(remindKeys()[i]), QString::number(qBound(0, remindDays[i], 30))});
    // Unlike in load, 0 becomes 5 here, not 60.
    writes.append({QStringLiteral("ReserveSlotMinutes"), QString::number(qBound(kSlotMin, ReserveSlotMinutes, kSlotMax))});
    // The first failure has shown its message; the same fault would repeat it for every key.
    for (const auto &w : writes)
        if (!o.SetOption(w.first, w.second, true))
            return false;
    return true;
}

} // namespace tyke
