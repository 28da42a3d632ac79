/*
 * Decodes the picture once in the constructor and keeps it at full size; every resize draws a
 * fresh scaled copy into the label, or leaves the placeholder text when nothing could be decoded.
 */
#include "members/TfrmShowPhoto.h"

#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tyke {

TfrmShowPhoto::TfrmShowPhoto(const QByteArray &image, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Str(QStringLiteral("Members/PhotoTitle")));
    m_image.loadFromData(image);
    m_view = new QLabel(this);
    m_view->setAlignment(Qt::AlignCenter);
    // An explicit minimum overrides the label's own, which follows its pixmap and would keep the
    // window from shrinking again.
    m_view->setMinimumSize(320, 240);
    m_view->setStyleSheet(QStringLiteral("background: #202020; color: #d0d0d0;"));
    if (m_image.isNull())
        m_view->setText(Str(QStringLiteral("Members/PhotoNone")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(Str(QStringLiteral("Members/Close")));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_view, 1);
    lay->addWidget(buttons);
    resize(640, 520);
}

void TfrmShowPhoto::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    rescale();
}

// Scales from m_image, not from the shown copy, so repeated resizing loses no quality. A 1000x500
// picture in a 600x400 label becomes 600x300.
void TfrmShowPhoto::rescale()
{
    if (!m_image.isNull())
        m_view->setPixmap(m_image.scaled(m_view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace tyke
