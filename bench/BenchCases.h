// Registration of the benchmark cases. Each comparison is a pair named
// "<case>/engine" and "<case>/raw"; the summary divides the two.
#pragma once
#include <QString>
#include <string>
#include <vector>

namespace tyke::bench {

// The engine reads `jet` through Connection::forEachRow, the raw side reads
// `native` through a prepared sqlite3 statement; at most `limit` rows each.
void registerQueryPair(const std::string &name, const QString &jet, const QString &native, long long limit);
// Runs every registered query pair once and compares what both sides read;
// prints each difference and returns false when there was one.
bool verifyQueryPairs();

void registerMemberListCases();
void registerConditionCases();
void registerQueryBarCases();
void registerOrderBatchCases();
// Saves one order each way and compares what both stored; false on a difference.
bool verifyOrderBatch();
void registerTranslationCases();
void registerGridModelCases();
// Compares the list model's first screens (plain, sorted, filtered) and its end with SQLite's.
bool verifyGridModel();
void registerCatalogueCases();
// The product picker's look-ups on the catalogue grown to 20,000 products.
void registerProductPickerCases();
// Receipts, point vouchers and contacts finding their member (MemberLookupBench.cpp).
void registerMemberLookupCases();
// The order save service and order loading against the same work by hand (OrderSaveBench.cpp).
void registerOrderSaveCases();
// Saves and loads one order each way and compares what both stored and read.
bool verifyOrderSave();
// Numbers sorted and batched, birthday greetings queued, today's reminder lists.
void registerSmsCases();
// The built-in analyses (Jet statements as the analysis pages compose them) against hand-written SQLite.
void registerAnalysisCases();
// Runs every analysis pair once and compares all values of all rows; false on a difference.
bool verifyAnalyses();
// Opens the analysis pages on the studio, runs every built-in analysis and prints
// the longest gap between turns of the window's event loop; false over 50 ms.
bool reportAnalysisStalls();
// Opens an order of 300 full-size photos in the order editor and prints the longest
// gap between turns of the window's event loop until every picture is in; false over 50 ms.
bool reportWorkEditStalls();
// The studio's backup while a writer saves vouchers, against cp of the same file.
void registerBackupCases();
// One backup taken during writes opens clean and holds every earlier voucher.
bool verifyBackup();
// Cases compared on wall time (work done by the disk or another process).
bool ratioOnWallTime(const std::string &caseName);
// 50,000 members from an .xlsx workbook: the wizard's import against reader + raw inserts.
void registerImportCases();
// The member list page driven as a person would, measuring how long the window's
// event loop is ever kept from its next turn.
void registerStallCases();
// The longest the window may be kept busy, and what an open million-member list may hold.
constexpr double kStallTargetMs = 50;
constexpr double kListMemoryTargetMB = 300;

// The 30 statements of one order save with IDs not used yet: Jet text, or the
// hand-written SQLite text.
std::vector<QString> nextOrderBatch(bool native);
// Takes the order IDs past every row written so far (another copy of the studio starts from here).
void restartOrderBatchIds();
// The studio on a PostgreSQL server against hand-written SQL through libpq
// (PgBench.cpp); registered and checked only when the filter names "pg/".
void registerPgCases();
bool verifyPgCases();

// The ratio engine/raw a case must stay under; 0 when it has none.
double ratioTarget(const std::string &caseName);

// One week of the booking calendar on the generated studio (CalendarBench.cpp).
void registerCalendarCases();
// Both sides read the same shoots of each week; false on a difference.
bool verifyCalendar();

} // namespace tyke::bench
