/*
 * Holds an amount and switches the box between two texts. m_value is the stored amount, m_editing
 * tells whether the box has the focus, and showValue picks the text: the plain amount while
 * typing, otherwise the result of formatted, which chooses a mask section by sign and lays the
 * number into it through formatSection. Gaining the focus sets the flag before showing; losing it
 * reads the typed text into m_value before the flag is cleared and the amount is formatted again.
 */
#include "framework/TMoneyEdit.h"

#include "engine/Money.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

namespace tyke {

namespace {

// Sections of a mask at ';' outside quotes.
QStringList maskSections(const QString &mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            // The quotes stay in the section, because formatSection needs them again to tell
            // literal text from the number block.
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is added even when empty, so the result has at least one entry and "0;;"
    // gives three.
    out << cur;
    return out;
}

bool isNumberChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// One section: literal text around one block of 0 # , . (a ',' in it groups thousands).
QString formatSection(Money amount, const QString &section)
{
    // The scan sorts characters into text before the block, the block and text after it. For
    // "￥,0.00" and 1234.5, before is "￥" and the block ",0.00", which gives "￥1,234.50".
    QString before, after, block;
    bool inBlock = false, doneBlock = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (doneBlock || inBlock ? after : before) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quotes are dropped from the output, and one that follows the block ends it.
            quote = c;
            if (inBlock) {
                inBlock = false;
                doneBlock = true;
            }
            continue;
        }
        // Once the block has ended, further 0 # , . characters are plain text.
        if (!doneBlock && isNumberChar(c)) {
            inBlock = true;
            block += c;
            continue;
        }
        if (inBlock) {
            inBlock = false;
            doneBlock = true;
        }
        (doneBlock ? after : before) += c;
    }
    // A section without a block shows its text alone, for instance a word for zero.
    if (block.isEmpty())
        return before + after;
    const int dot = int(block.indexOf(QLatin1Char('.')));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < block.size(); ++i)
            if (block[i] == QLatin1Char('0') || block[i] == QLatin1Char('#'))
                ++decimals;
    const bool grouping = block.left(dot < 0 ? block.size() : dot).contains(QLatin1Char(','));
    // Money is asked for four places at most; a mask with six gets two zeros appended.
    QString number = decimals <= 4 ? amount.toText(decimals) : amount.toText(4) + QString(decimals - 4, QLatin1Char('0'));
    // The sign is taken off so that it is not counted as a digit and can stand before the literal
    // text: -5 under "￥0" gives "-￥5".
    const bool negative = number.startsWith(QLatin1Char('-'));
    if (negative)
        number.remove(0, 1);
    if (grouping) {
        const int point = int(number.indexOf(QLatin1Char('.')));
        // Going from right to left keeps the remaining positions valid: 1234567.89 gets commas at
        // 4, then at 1.
        for (int k = (point < 0 ? int(number.size()) : point) - 3; k > 0; k -= 3)
            number.insert(k, QLatin1Char(','));
    }
    return (negative ? QStringLiteral("-") : QString()) + before + number + after;
}

} // namespace

TMoneyEdit::TMoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The pattern also accepts an empty box, which value reads as no amount.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,13}(\\.[0-9]{0,4})?")), this));
    connect(this, &QLineEdit::editingFinished, this, &TMoneyEdit::commitText);
}

QVariant TMoneyEdit::value() const
{
    if (!m_editing)
        return m_value;
    const QString t = text().trimmed();
    Money m;
    if (t.isEmpty())
        return QVariant();
    // Typed text that does not parse falls back to the last stored amount.
    return Money::parse(t, &m) ? QVariant(m.toDouble()) : m_value;
}

void TMoneyEdit::setValue(const QVariant &value)
{
    m_value = value.isNull() || !value.isValid() ? QVariant() : QVariant(Money::fromVariant(value).toDouble());
    showValue();
}

void TMoneyEdit::setDecimals(int places)
{
    m_places = std::clamp(places, 0, 4);
    showValue();
}

void TMoneyEdit::setDisplayFormat(const QString &mask)
{
    m_mask = mask;
    showValue();
}

void TMoneyEdit::setEmptyShowsZero(bool on)
{
    m_emptyShowsZero = on;
    showValue();
}

QString TMoneyEdit::formatted(const QVariant &value, const QString &mask, int places, bool emptyShowsZero)
{
    const bool empty = value.isNull() || !value.isValid();
    if (empty && !emptyShowsZero)
        return QString();
    const Money amount = empty ? Money() : Money::fromVariant(value);
    if (mask.trimmed().isEmpty())
        return amount.toText(std::clamp(places, 0, 4));
    const QStringList secs = maskSections(mask);
    // The negative section brings its own sign, so it gets the absolute amount; otherwise -5 under
    // "￥0;-￥0" would show two minus signs.
    if (amount.isNegative() && secs.size() >= 2 && !secs[1].isEmpty())
        return formatSection(amount.abs(), secs[1]);
    if (amount.isZero() && secs.size() >= 3 && !secs[2].isEmpty())
        return formatSection(amount, secs[2]);
    return formatSection(amount, secs[0]);
}

QString TMoneyEdit::displayFormatFromOption(const QString &option)
{
    // For example "%s,0.00%%%0:s" becomes ",0.00%".
    QString out;
    for (int i = 0; i < option.size(); ++i) {
        if (option[i] == QLatin1Char('%') && i + 1 < option.size()) {
            if (option[i + 1] == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            // "%s" or an indexed "%0:s": an empty text argument.
            int j = i + 1;
            while (j < option.size() && (option[j].isDigit() || option[j] == QLatin1Char(':') || option[j] == QLatin1Char('-')))
                ++j;
            if (j < option.size() && option[j].toLower() == QLatin1Char('s')) {
                i = j;
                continue;
            }
        }
        // A '%' that starts neither form is copied as it stands.
        out += option[i];
    }
    return out;
}

void TMoneyEdit::commitText()
{
    // Outside editing the box holds formatted text, from which no amount is read back.
    if (m_editing)
        m_value = value();
}

void TMoneyEdit::showValue()
{
    if (m_editing) {
        // Typing: the stored amount itself, nothing rounded away.
        setText(m_value.isNull() ? QString() : Money::fromVariant(m_value).toSqlText());
        return;
    }
    setText(formatted(m_value, m_mask, m_places, m_emptyShowsZero));
}

void TMoneyEdit::focusInEvent(QFocusEvent *event)
{
    // The flag comes first because showValue depends on it. The base class runs last, so a
    // selection it makes on focus covers the plain number.
    m_editing = true;
    showValue();
    QLineEdit::focusInEvent(event);
}

void TMoneyEdit::focusOutEvent(QFocusEvent *event)
{
    // This must run while m_editing is still set, since value ignores the typed text afterwards.
    commitText();
    m_editing = false;
    // The base class may emit editingFinished here; with the flag off, commitText does nothing and
    // value returns the amount just stored.
    QLineEdit::focusOutEvent(event);
    showValue();
}

} // namespace tyke
