// What a new product starts with and what its opener hands over.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tyke {

// Column values of a new product before the person types anything.
QList<QPair<QString, QVariant>> newProductDefaults();

// The type a list hands to a new product (context entries 4 and 5), when it names one.
struct ContextType {
    qint64 id = 0;
    QString name;
};
std::optional<ContextType> contextProductType(const QStringList &context);
// The package list opens new products as packages ("IsPackage" at entry 4).
bool contextStartsPackage(const QStringList &context);

// A package entitles to at least one shoot.
constexpr int kMinGrowing = 1;

} // namespace tyke
