// A studio database for the product tests: product types in a tree and products,
// added with their IDs and pedigrees as the editors would write them.
#pragma once
#include "members/MemberScreensFixture.h"

namespace tyke::test {

struct ProductStudio : MemberStudio {
    explicit ProductStudio(const QString &file = {}) : MemberStudio(file)
    {
        // Start from no types and no products, so that IDs in tests are the ones they name.
        t.exec(QStringLiteral("DELETE FROM U_ProductType"));
        t.exec(QStringLiteral("DELETE FROM U_Product"));
    }
    qint64 addProductType(qint64 id, const QString &name, qint64 parentId)
    {
        const QString parentPath = parentId
            ? t.scalar(QStringLiteral("SELECT Pedigree FROM U_ProductType WHERE ID = %1").arg(parentId)).toString()
            : QStringLiteral(",");
        t.exec(QStringLiteral("INSERT INTO U_ProductType (ID, Closed, ParentID, Pedigree, Name) VALUES (%1, 0, %2, '%3', '%4')")
                   .arg(QString::number(id), QString::number(parentId), parentPath + QString::number(id) + QLatin1Char(','), name));
        return id;
    }
    // A product of a type; extra columns and values as "Col1, Col2" and "v1, v2".
    qint64 addProduct(qint64 id, const QString &name, qint64 typeId, const QString &cols = {}, const QString &vals = {})
    {
        const QString typeName = typeId
            ? t.scalar(QStringLiteral("SELECT Name FROM U_ProductType WHERE ID = %1").arg(typeId)).toString()
            : QString();
        t.exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, TypeID, Type, Package%1) VALUES (%2, 0, '%3', %4, '%5', 0%6)")
                   .arg(cols.isEmpty() ? QString() : QStringLiteral(", ") + cols, QString::number(id), name,
                        QString::number(typeId), typeName, vals.isEmpty() ? QString() : QStringLiteral(", ") + vals));
        return id;
    }
    QList<qint64> ids(const QString &sql)
    {
        QList<qint64> out;
        const ResultSet rs = t.select(sql);
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.value(r, 0).toLongLong();
        return out;
    }
};

} // namespace tyke::test
