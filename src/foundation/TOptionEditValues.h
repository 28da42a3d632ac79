// What the options dialog shows and writes, without the dialog.
#pragma once
#include <QString>
#include <array>

namespace tyke {

class TOptionStore;

struct TOptionEditValues {
    // The eleven reminder keys in dialog order.
    static const std::array<const char *, 11> &remindKeys();

    bool UseRight = false;
    bool UseSalePassword = false;
    QString DefaultSalePassword;
    bool UseAutoBackup = true;
    QString BackupPath;
    std::array<int, 11> remindDays{};
    // The least time between two reservations of one photographer; closer ones are double bookings.
    int ReserveSlotMinutes = 60;
    static constexpr int kSlotMin = 5, kSlotMax = 480;

    // From the options, with the backup folder in use.
    static TOptionEditValues load(const TOptionStore &options, const QString &backupDir);
    // Writes every key in the dialog's order; false when a write failed (its message shown).
    bool save(TOptionStore &options);
    // A folder with exactly one trailing separator.
    static QString normalisedFolder(const QString &folder);
};

} // namespace tyke
