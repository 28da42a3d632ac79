// A form that lives inside a main-window page and takes the page background.
#pragma once
#include <QWidget>

namespace tyke {

class FrameworkContext;

class TfrmPage : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPage(FrameworkContext &context, QWidget *parent = nullptr);
    FrameworkContext &context() const { return m_ctx; }

protected:
    FrameworkContext &m_ctx;
};

} // namespace tyke
