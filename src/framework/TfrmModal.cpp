/*
 * Builds the frame shared by the modal dialogs: a body area for the descendant above a
 * right-aligned button row. Buttons trigger actions, and the OK action asks the descendant's
 * ValidateAndSave() before it accepts. The banner variant puts a picture strip above that layout.
 */
#include "framework/TfrmModal.h"

#include "foundation/WheelGuard.h"
#include "framework/LoadResourceBitmap.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
}

void TfrmModal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done at show time because the descendants add their controls after this constructor has
    // finished.
    GuardWheel(this);
}

TfrmModal::TfrmModal(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    actOK = new QAction(g("OK"), this);
    actOK->setToolTip(g("OKHint"));
    actCancel = new QAction(g("Cancel"), this);
    actCancel->setToolTip(g("CancelHint"));
    btnOK = new QPushButton(actOK->text(), this);
    btnOK->setToolTip(actOK->toolTip());
    btnCancel = new QPushButton(actCancel->text(), this);
    btnCancel->setToolTip(actCancel->toolTip());
    connect(btnOK, &QPushButton::clicked, actOK, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    // The virtual call happens only when the action fires, after construction. A false result
    // leaves the dialog open with its input.
    connect(actOK, &QAction::triggered, this, [this] {
        if (ValidateAndSave())
            accept();
    });
    connect(actCancel, &QAction::triggered, this, &QDialog::reject);

    auto *outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(12, 12, 12, 6);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addLayout(m_body, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(12, 0, 12, 0);
    // The stretch is item 0 and pushes the buttons to the right; a button inserted at index 1
    // lands before OK.
    m_buttons->addStretch(1);
    m_buttons->addWidget(btnOK);
    m_buttons->addWidget(btnCancel);
    outer->addLayout(m_buttons);
}

TfrmModalSet::TfrmModalSet(QWidget *parent) : TfrmModal(parent)
{
    m_banner = new QLabel(this);
    m_banner->setFixedHeight(59);
    m_banner->setScaledContents(true);
    m_banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #3d6fa8, stop:1 #9cc0e6);"));
    // The cast relies on TfrmModal having installed a QVBoxLayout. That layout has no side
    // margins, so the banner spans the full width.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_banner);
    btnOK->setDefault(true);
}

void TfrmModalSet::setBanner(const QString &bitmapName)
{
    const QPixmap p = LoadResourceBitmap(QString(), bitmapName);
    // A bitmap that is not found leaves the gradient, or the picture set before, in place.
    if (!p.isNull())
        m_banner->setPixmap(p);
}

} // namespace tyke
