// Builds a large, deterministic studio database for benchmarks: members with
// children and VIP cards, orders with shoots and product lines, cash-in and
// point vouchers. Same seed and scale, same file content.
#pragma once
#include <QString>
#include <cstdint>

namespace tyke::benchdata {

struct StudioScale {
    int members = 100000;
    int orders = 300000;
    // Cash-in vouchers and point vouchers together; each is tied to one order.
    int vouchers = 200000;
    std::uint64_t seed = 20260615;
    // Products in the catalogue: above the 24 named products and packages, plain
    // products with codes, bar codes and pinyin initials are added up to this
    // number; nothing else in the studio changes with it.
    int products = 0;

    // The studio times factor: 1 is the 100,000-member studio, 10 a chain of a
    // million members with 3,000,000 orders.
    static StudioScale times(int factor)
    {
        StudioScale s;
        s.members *= factor;
        s.orders *= factor;
        s.vouchers *= factor;
        return s;
    }
};

// The moment the generated studio considers "now"; benchmarks pin the
// engine's clock to it so that date conditions select the same rows each run.
QString studioReferenceTime();

class StudioGenerator {
public:
    explicit StudioGenerator(StudioScale scale = {}) : m_scale(scale) {}

    // Creates `path` through the engine (so the schema is the real one) and
    // fills it with one transaction of prepared inserts. The file must not exist.
    bool generate(const QString &path, QString *error) const;

    const StudioScale &scale() const { return m_scale; }

private:
    StudioScale m_scale;
};

} // namespace tyke::benchdata
