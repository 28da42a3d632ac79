#include "orders/OrderModel.h"

#include "resources/StringTable.h"

#include <QFileInfo>

namespace tyke {

Money OrderLine::inPriceTotal() const
{
    // Unchanged since it was read: the stored total, whatever the unit rounds to.
    if (stored && number == loadedNumber && unitInPrice == loadedUnitInPrice)
        return storedInPrice;
    // Package content is costed with the package.
    return isPackage ? Money() : unitInPrice.times(number);
}

QString OrderPhoto::fileExt() const
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString freeSelectionName()
{
    return Str(QStringLiteral("Sale/FreeSelection"));
}

} // namespace tyke
