// The point plan ("积分计划"): how money, credit and referrals earn points and
// from which spending points start. Written to the global options on OK.
#pragma once
#include "framework/TfrmModal.h"
#include "members/PointRules.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace tyke {

struct FrameworkContext;

class TfrmPointSetEdit : public TfrmModal {
    Q_OBJECT
public:
    // creditLine: credit amounts are in use (option UseCreditedPoint as the program
    // read it at sign-in); without it the credit rules are hidden and left alone.
    TfrmPointSetEdit(FrameworkContext &context, bool creditLine, QWidget *parent = nullptr);

    // Shows the stored rules (missing or unusable values as their defaults).
    void load();
    // The rules as the controls hold them; false (and nothing) when an entry is refused.
    PointRules rules() const;

    QTabWidget *tabs = nullptr;
    QCheckBox *chkUsePoint, *chkUseRecommend, *chkUsePointStart, *chkUseCreditedPoint;
    QLineEdit *edtMoneyToPoint, *edtRecommendPoint, *edtPointStart, *edtCreditedToPoint;
    QRadioButton *rdoAccountOnSale, *rdoAccountOnTopUp, *rdoCreditOnSale, *rdoCreditOnRepay;
    QGroupBox *grpAccountPoint, *grpCreditedPoint;

protected:
    bool ValidateAndSave() override;

private:
    void updateEnabled();
    QWidget *line(const QList<QWidget *> &parts);

    FrameworkContext &m_ctx;
    bool m_creditLine;
    QWidget *m_creditRow = nullptr;
};

} // namespace tyke
