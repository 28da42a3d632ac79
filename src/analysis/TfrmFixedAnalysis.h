// The analysis pages with built-in analyses (members, sales, lists) and those that
// only show stored ones (points, cash-in, staff).
#pragma once
#include "analysis/TfrmPageAnalysis.h"

namespace tyke {

// Member analyses 100 to 112: card levels, trends, groupings, introducers, warnings.
class TfrmMemberAnalysis : public TfrmPageAnalysis {
    Q_OBJECT
public:
    TfrmMemberAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent = nullptr);

protected:
    void BuildExtraFilters() override;
    AnalysisStatement BuildStatement(bool initial) override;
    void AfterSelect() override;
    void AfterGridLoad() override;
};

// Sale analyses 200 to 209: trend, product types, members, staff, products, stock, commissions.
class TfrmSaleAnalysis : public TfrmPageAnalysis {
    Q_OBJECT
public:
    TfrmSaleAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent = nullptr);

protected:
    void BuildExtraFilters() override;
    AnalysisStatement BuildStatement(bool initial) override;
    void AfterSelect() override;
    void AfterGridLoad() override;
};

// Lists 1 and 2: order lines and exchange lines.
class TfrmListAnalysis : public TfrmPageAnalysis {
    Q_OBJECT
public:
    TfrmListAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent = nullptr);

protected:
    AnalysisStatement BuildStatement(bool initial) override;
    void AfterSelect() override;
    void AfterGridLoad() override;
};

// Pages without built-in analyses: they show what is stored for them.
class TfrmPointAnalysis : public TfrmPageAnalysis {
    Q_OBJECT
public:
    TfrmPointAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent = nullptr)
        : TfrmPageAnalysis(context, QString(), caption, parent) {}
};

class TfrmCashInAnalysis : public TfrmPageAnalysis {
    Q_OBJECT
public:
    TfrmCashInAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent = nullptr)
        : TfrmPageAnalysis(context, QString(), caption, parent) {}
};

class TfrmPersonnelAnalysis : public TfrmPageAnalysis {
    Q_OBJECT
public:
    TfrmPersonnelAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent = nullptr)
        : TfrmPageAnalysis(context, QString(), caption, parent) {}
};

} // namespace tyke
