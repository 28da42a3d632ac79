/*
 * Frames a list widget above a choose and a close button and reports through closeRequested which
 * one ended the popup; the receiver does the closing.
 */
#include "framework/TframePopup.h"

#include "resources/StringTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tyke {

TframePopup::TframePopup(QWidget *parent) : QWidget(parent)
{
    btnChoose = new QPushButton(Str(QStringLiteral("Grid/PopupChoose")), this);
    btnChoose->setToolTip(Str(QStringLiteral("Grid/PopupChooseHint")));
    btnChoose->setDefault(true);
    btnClose = new QPushButton(Str(QStringLiteral("Grid/Close")), this);
    btnClose->setToolTip(Str(QStringLiteral("Grid/CancelHint")));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnChoose);
    row->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addStretch(1);
    lay->addLayout(row);
    connect(btnChoose, &QPushButton::clicked, this, [this] {
        // Set before the signal, so that a directly connected slot already sees the new value.
        m_chosen = true;
        emit closeRequested(true);
    });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        m_chosen = false;
        emit closeRequested(false);
    });
}

void TframePopup::setList(QWidget *list)
{
    // The cast relies on the constructor's vertical layout. Index 0 puts the list above the
    // stretch and the button row.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    if (m_list)
        lay->removeWidget(m_list);
    m_list = list;
    if (list) {
        list->setParent(this);
        lay->insertWidget(0, list, 1);
    }
}

void TframePopup::followWidth(const QWidget *editor)
{
    // An editor 180 wide gives 240, one 300 wide gives 300; null leaves the width alone.
    if (editor)
        setFixedWidth(std::max(editor->width(), 240));
}

} // namespace tyke
