#include "pexal/PX_PointCloud.h"

#include <algorithm>
#include <iterator>

namespace {

// Copies a name of at most 256 characters including its terminator.
void copy_name(wchar_t (&to)[256], wchar_t const (&from)[256]) {
    if (&to[0] == &from[0]) return;
    std::size_t i = 0;
    for (; i + 1 < std::size(to) && from[i] != L'\0'; ++i) to[i] = from[i];
    to[i] = L'\0';
}

}  // namespace

PX_PointCloud_ScanInfo& PX_PointCloud_ScanInfo::operator=(PX_PointCloud_ScanInfo const& other) {
    flag = other.flag;
    number = other.number;
    copy_name(name, other.name);
    return *this;
}

PX_PointCloud_Entry& PX_PointCloud_Entry::operator=(PX_PointCloud_Entry const& other) {
    flag = other.flag;
    first = other.first;
    second = other.second;
    copy_name(name, other.name);
    return *this;
}

PX_PointCloud_Data::~PX_PointCloud_Data() { delete cached_data; }

void PX_PointCloud_Data::set_cached_data(PX_Cached_Data const* data) {
    if (data == cached_data) return;
    delete cached_data;
    cached_data = const_cast<PX_Cached_Data*>(data);
}

PX_PointCloud_Data* PX_PointCloud_Data::copy() const {
    auto* c = new PX_PointCloud_Data(source);
    try {
        c->word_3 = word_3;
        std::copy(std::begin(words_4), std::end(words_4), c->words_4);
        c->word_5 = word_5;
        std::copy(std::begin(words_6), std::end(words_6), c->words_6);
        c->float_6 = float_6;
        c->word_7 = word_7;
        for (int i = 0; i < scans.capacity(); ++i) c->scans[i] = scans[i];
        std::copy(std::begin(entries), std::end(entries), c->entries);
        std::copy(std::begin(points_10), std::end(points_10), c->points_10);
        c->word_11 = word_11;
        std::copy(std::begin(words_12), std::end(words_12), c->words_12);
        std::copy(std::begin(words_15), std::end(words_15), c->words_15);
        c->word_16 = word_16;
        c->word_17 = word_17;
        c->float_18 = float_18;
        std::copy(std::begin(words_19), std::end(words_19), c->words_19);
        c->colors = colors;
        c->word_21 = word_21;
        std::copy(std::begin(flags_21), std::end(flags_21), c->flags_21);
    } catch (...) {
        delete c;
        throw;
    }
    return c;
}
