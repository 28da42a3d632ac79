// A studio order as the order editor holds it: the member panel, the order
// header with its package, the shoots, item lines and photos, and the amounts
// paid in this save. The editor fills and reads it; SaveOrder writes it and
// LoadOrder fills it from the database. No widgets here.
#pragma once
#include "engine/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tyke {

// The stage the editor was opened for. The reservation neither loads nor saves
// photos; the other stages replace the stored photo rows with the grid's.
enum class OrderStage { List = 0, Reserve = 1, TakePhotos = 2, SelectPhotos = 3, PickUp = 4 };

// The member panel's columns as shown. Empty fields are empty texts, invalid
// dates or nothing (std::nullopt); a save writes NULL for them.
struct OrderMemberFields {
    QString name, childName, petName, sex, mobile, tel, address;
    QDate birthday;
    QString lunarBirthday, horoscope;
    QDate createDate;             // the member's creation date (written for a new member only)
    qint64 vipTypeId = 0;         // 0: none
    QString vipType;
    QString vipNo;
    QString intro;                // secondary cards; saved with a trailing ","
    QDate vipDate;
    bool vipUse = false;
    std::optional<Money> account;           // stored value
    std::optional<qint64> times;
    std::optional<double> discount;         // percent paid; empty saves as 100
    std::optional<Money> credited;          // credit line
    std::optional<Money> availableCredited; // credit left
    qint64 introducerId = 0;      // 0: none
    QString introducerIds;        // the introducer's chain ",3,7,"
    QString introducer;
    QString password;             // consumption password, enciphered as stored
};

// A secondary card of another member taken into use as this member's card number
// (chosen when the card number was left). The save takes it off the owner's list.
struct SecondaryCardActivation {
    qint64 ownerId = 0;
    QString card;
};

struct OrderMember {
    qint64 id = 0;               // 0 while the member is new
    OrderMemberFields fields;    // as shown now
    OrderMemberFields loaded;    // as loaded: a save writes only the columns that differ
    // Shown only; the order save never writes them (the ledger moves them).
    double point = 0;
    double introPoint = 0;
    // The photo: written only when changed (empty bytes clear it).
    QByteArray photo;
    bool photoChanged = false;
    std::optional<SecondaryCardActivation> activation;
    // The introducer the member had when loaded: a referral award is due only for another one.
    qint64 openingIntroducerId = 0;
};

// One shoot of the order (U_SaleD). Staff IDs are 0 when the cell is empty.
struct OrderShoot {
    qint64 id = 0;               // stored row, 0 for a new one (rows are rewritten on save)
    qint64 operatorId = 0, selectionId = 0, designerId = 0, getterId = 0, cameristId = 0;
    QString operatorName, selection, designer, getter, camerist;
    QDateTime reserveDate, takeDate, selectDate, designDate, publishedDate, getDate; // invalid: empty
    QString remark;
};

// One item line (U_SaleP).
struct OrderLine {
    // U_Product.ID for an extra item; U_ProductD.ID for a package content line.
    qint64 productId = 0;
    qint64 typeId = 0;
    QString code, name, spec, unit, remark;
    bool isPackage = false;      // its price is contained in the package price
    bool stocks = false;         // moves the product's stock (extra items only)
    double number = 0;
    Money price;
    double discount = 100;       // percent paid
    Money amount;                // number x price x discount / 100 (RecalcLineAmounts)
    Money unitInPrice;           // purchase price per unit, as the grid shows it

    // As loaded from the stored row: a cost kept while neither quantity nor unit
    // purchase price changed is written back as stored, never recomputed from a
    // rounded unit (100 for 3 pieces stays 100, not 99.9999).
    bool stored = false;
    double loadedNumber = 0;
    Money loadedUnitInPrice;
    Money storedInPrice;

    // A line that is saved: a product and a name.
    bool counts() const { return productId != 0 && !name.trimmed().isEmpty(); }
    // Purchase cost of the whole line (U_SaleP.InPrice); 0 for package content lines.
    Money inPriceTotal() const;
};

// One photo file of the order (U_Photo). Pictures are the editor's concern.
struct OrderPhoto {
    qint64 id = 0;
    QString name;                // full path of the file
    bool selected = false;
    bool got = false;            // kept as loaded
    QString remark;
    QString fileExt() const;     // ".jpg", with the dot; empty without one
};

// The order header (U_Sale) as shown.
struct OrderHeader {
    QString code;                // order number
    qint64 packageId = 0;        // 0: free selection "自选"
    QString package;
    Money packagePrice;          // contained in StandardMoney
    Money packageInPrice;        // contained in the cost
    int growing = 1;             // shoots the package entitles to
    qint64 salesId = 0;
    QString sales;
    QDate createDate;            // invalid: empty
    Money standardMoney;         // RecalcStandardMoney
    Money accountPayable;        // typed
    Money cost;                  // as stored (loaded header); a save computes it (OrderCost)
    bool got = false;
    QString remark;
    // Copies of the member as stored with the order.
    QString name, childName, sex, mobile, tel;
};

// What this save pays; the editor empties them when an order is loaded.
struct OrderPayment {
    Money cash, stored, credit;
    double points = 0;           // RecalcPayments, or what the person typed
};

struct OrderModel {
    OrderStage stage = OrderStage::List;
    OrderMember member;

    qint64 id = 0;               // 0 while the order is new
    OrderHeader header;
    OrderHeader loaded;          // as loaded: an edit writes only what differs
    Money previouslyPaid;        // AccountPaid of the loaded order
    Money loadedPayable;         // AccountPayable of the loaded order
    QList<OrderShoot> shoots;
    QList<OrderLine> lines;
    QList<OrderPhoto> photos;
    OrderPayment payment;

    // Shown: AccountPaid and NonPayment after this save's payments (RecalcPayments).
    Money accountPaid;
    Money nonPayment;

    bool isNew() const { return id == 0; }
};

// The text "自选": the free selection in place of a package.
QString freeSelectionName();

} // namespace tyke
