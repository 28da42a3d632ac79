// The package list page: the products that have package lines, each with its lines;
// a new product opened here starts as a package.
#pragma once
#include "framework/TfrmPageGridTab.h"

namespace tyke {

class TfrmPackageList : public TfrmPageGridTab {
    Q_OBJECT
public:
    explicit TfrmPackageList(FrameworkContext &context, QWidget *parent = nullptr);

    QString PageCondition() const override;
    void AddContext(const QString &table, QStringList &context) const override;
    void Refresh(bool rebuild) override;
};

} // namespace tyke
