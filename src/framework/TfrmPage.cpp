/*
 * Paints the palette's window colour and keeps the context by reference, so the context must
 * outlive the form.
 */
#include "framework/TfrmPage.h"

namespace tyke {

TfrmPage::TfrmPage(FrameworkContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

} // namespace tyke
