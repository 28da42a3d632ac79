// The money editor: holds an amount at the stored precision (four places) and
// shows it in a display format while it does not have the focus; focused, it
// shows the plain number for typing. An empty amount is NULL.
#pragma once
#include <QLineEdit>
#include <QVariant>

namespace tyke {

class Money;

class TMoneyEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue USER true)
public:
    explicit TMoneyEdit(QWidget *parent = nullptr);

    // A double rounded to four places, or a null QVariant for no amount (while
    // typing: what has been typed so far).
    QVariant value() const;
    void setValue(const QVariant &value);

    // Decimal places shown without a display format (and the most the person types).
    void setDecimals(int places);
    int decimals() const { return m_places; }
    // A number mask: sections "positive;negative;zero" of 0 # , . and literal text
    // ("￥,0.00;-￥,0.00"). Empty: the plain number with decimals() places.
    void setDisplayFormat(const QString &mask);
    const QString &displayFormat() const { return m_mask; }
    // An empty amount shows as 0 (formatted) instead of an empty box.
    void setEmptyShowsZero(bool on);

    // The text shown for an amount under a mask (empty mask: places decimals).
    static QString formatted(const QVariant &value, const QString &mask, int places, bool emptyShowsZero);
    // The display format a format option gives: the option text with its two
    // text arguments empty ("%s" placeholders removed, "%%" a percent sign).
    static QString displayFormatFromOption(const QString &option);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void commitText();
    void showValue();

    QVariant m_value;
    QString m_mask;
    int m_places = 2;
    bool m_emptyShowsZero = false;
    bool m_editing = false;
};

} // namespace tyke
