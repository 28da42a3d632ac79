// Word lists the studio generator draws from: common Chinese surnames and
// given-name characters (with their pinyin initials), pet names, districts.
#pragma once
#include <cstddef>

namespace tyke::benchdata {

struct NameChar {
    const char *text;   // one or two characters, UTF-8
    const char *initials; // upper-case pinyin initial of each character
};

// Most frequent first: the generator favours the head of each list.
extern const NameChar kSurnames[];
extern const std::size_t kSurnameCount;
extern const NameChar kAdultGiven[];
extern const std::size_t kAdultGivenCount;
extern const NameChar kChildGiven[];
extern const std::size_t kChildGivenCount;
extern const char *const kPetNames[];
extern const std::size_t kPetNameCount;
extern const char *const kDistricts[];
extern const std::size_t kDistrictCount;
extern const char *const kStreets[];
extern const std::size_t kStreetCount;
extern const char *const kMobilePrefixes[];
extern const std::size_t kMobilePrefixCount;

} // namespace tyke::benchdata
