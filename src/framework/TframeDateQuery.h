// The date filter beside a page's query bar: a period choice and two date edits
// ("从:" and "到:") that show the period or give a range of their own.
#pragma once
#include "framework/DateQueryCondition.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;

namespace tyke {

class TframeDateQuery : public QWidget {
    Q_OBJECT
public:
    explicit TframeDateQuery(QWidget *parent = nullptr);

    // Today's date comes from ServerTime; messages go to the handler (an information
    // box captioned with the application title when none is set).
    void setDatabase(Database *db) { m_db = db; }
    void setMessageHandler(MessageHandler h);

    // Fills the seventeen choices and selects the preset's (0 today, 1 this week,
    // 2 this month, 3 this quarter, 4 this year; anything else selects nothing).
    void SetPeriodChoices(int preset);
    // Shows the dates of the selected period.
    void FillPeriodDates();
    QString BuildDateCondition(const QString &fieldExpression);

    // The dates of the edits; an empty edit gives nothing.
    std::optional<QDate> startDate() const;
    std::optional<QDate> endDate() const;
    void setStartDate(const std::optional<QDate> &d);
    void setEndDate(const std::optional<QDate> &d);

    QComboBox *cmbDate;
    QLabel *lblForm;
    QDateEdit *edtForm;
    QLabel *lblTo;
    QDateEdit *edtTo;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateEdit *makeDateEdit(const QString &name);
    void edtFormPropertiesCloseUp();

    DateQueryCondition m_logic;
    Database *m_db = nullptr;
    bool m_filling = false;
};

} // namespace tyke
