// The query bars: the fast query bar in several states, the date filter and the
// saved-query picker, on a studio database with its starting content.
#include "gallery/Gallery.h"

#include "engine/Database.h"
#include "framework/TframeDateQuery.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeMyQuery.h"
#include "catalogue/TCatalogue.h"
#include "resources/StartingContent.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace tyke;

namespace {

// Builds a throwaway studio in memory and fills query bars from it, so that each row displays a
// chosen field, operator and value without user input. queryStudio() opens the database, fixes its
// clock and loads the catalogue; memberBar() then takes its field list from that catalogue. The
// screen stacks six such bars above two date filters and a saved-query picker. The widgets point
// into the studio, so it has to live as long as they do.
struct QueryStudio {
    // Declared before the catalogue, which is built on *db: members are destroyed in reverse
    // order, so the catalogue goes first.
    std::unique_ptr<Database> db;
    std::unique_ptr<TCatalogue> catalogue;
};

std::shared_ptr<QueryStudio> queryStudio()
{
    auto s = std::make_shared<QueryStudio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    // Relative dates must count from a fixed day, or the picture would change from one run to the
    // next.
    s->db->connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    s->catalogue = std::make_unique<TCatalogue>(*s->db);
    s->catalogue->LoadTableCatalogue();
    s->catalogue->LoadRelationCatalogue();
    s->catalogue->LoadFieldCatalogue();
    return s;
}

// A bar on U_Member showing one field, operator and value.
TframeFastQuery *memberBar(QueryStudio &s, const QString &field, int op, const QString &value)
{
    auto *bar = new TframeFastQuery;
    bar->setDatabase(s.db.get());
    bar->setMessageHandler([](const QString &) {});
    bar->LoadFields(*s.catalogue, QStringLiteral("U_Member"));
    // findData gives -1 for a field the catalogue did not supply; the bar then keeps its current
    // field.
    const int i = bar->cmbField->findData(field);
    if (i >= 0)
        bar->cmbField->setCurrentIndex(i);
    // op is a position in the operator list, not a code, and a negative one keeps the current
    // operator.
    if (op >= 0)
        bar->cmbOperator->setCurrentIndex(op);
    bar->edtValue->setText(value);
    return bar;
}

} // namespace

GALLERY_SCREEN("query-bars")
{
    auto s = queryStudio();
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);

    auto *fast = new QGroupBox(s->catalogue->TableDisplayName(QStringLiteral("U_Member")) + QStringLiteral("综合查询:"));
    auto *form = new QFormLayout(fast);
    form->addRow(QStringLiteral("文字:"), memberBar(*s, QStringLiteral("Name"), 2, QStringLiteral("张")));
    form->addRow(QStringLiteral("手机:"), memberBar(*s, QStringLiteral("Mobile"), 10, QString()));
    form->addRow(QStringLiteral("数值区间:"), memberBar(*s, QStringLiteral("Age"), 6, QString()));
    form->addRow(QStringLiteral("纪念日:"), memberBar(*s, QStringLiteral("Birthday"), 6, QStringLiteral("2")));
    form->addRow(QStringLiteral("日期:"), memberBar(*s, QStringLiteral("CreateDate"), 23, QStringLiteral("30")));
    form->addRow(QStringLiteral("人员:"), memberBar(*s, QStringLiteral("Sales"), 0, QString()));
    column->addWidget(fast);

    auto *period = new QGroupBox(QStringLiteral("日期与保存的查询"));
    auto *rows = new QFormLayout(period);
    auto *month = new TframeDateQuery;
    month->setDatabase(s->db.get());
    month->SetPeriodChoices(2);
    rows->addRow(QStringLiteral("本月:"), month);
    auto *custom = new TframeDateQuery;
    custom->setDatabase(s->db.get());
    custom->SetPeriodChoices(2);
    // Chosen by position, so it depends on the order of the period choices.
    custom->cmbDate->setCurrentIndex(16);
    custom->setStartDate(QDate(2026, 6, 1));
    custom->setEndDate(std::nullopt);
    rows->addRow(QStringLiteral("自定义:"), custom);
    auto *saved = new TframeMyQuery;
    saved->setDatabase(s->db.get());
    saved->SetSavedQueryModule(QStringLiteral("ListAnalysis"));
    rows->addRow(QStringLiteral("我的查询:"), saved);
    column->addWidget(period);
    column->addStretch(1);

    w->resize(760, 420);
    gallery::keepAlive(w, s);
    return w;
}
