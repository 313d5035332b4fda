#include "vrx/devices/Resources/Bitmaps/Atlas.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

using namespace VRX::Objects;

// ---------------------------------------------------------------------------
// Chart

Chart::Chart(UString* name, const vec2<int>& origin, const vec2<int>& size, int userID, void* data)
    : AUniqueName(name), mOrigin(origin), mSize(size), mUserID(userID), mUserData(data) {}

Chart::Chart(const Chart& other)
    : AUniqueName(other.mName),
      AAttachable(),
      IClone(),
      NetObjectCountImpl<Chart>(),
      IBaseInterface(),
      mOrigin(other.mOrigin),
      mSize(other.mSize),
      mUserID(other.mUserID),
      mUserData(other.mUserData) {}

Chart::Chart(Chart&& other) noexcept : Chart(static_cast<const Chart&>(other)) {
    Attachments(other.Attachments());
    other.Attachments(nullptr);
    other.mName = nullptr;
}

Chart& Chart::operator=(const Chart& other) {
    mName = other.mName;
    mOrigin = other.mOrigin;
    mSize = other.mSize;
    mUserID = other.mUserID;
    mUserData = other.mUserData;
    return *this;
}

Chart& Chart::operator=(Chart&& other) noexcept {
    if (this == &other) return *this;
    operator=(static_cast<const Chart&>(other));
    ReleaseAttachments();
    Attachments(other.Attachments());
    other.Attachments(nullptr);
    other.mName = nullptr;
    return *this;
}

IBaseInterface* Chart::GetInterface(UString* name) {
    static UString* const kChart = Intern(L"Chart");
    return name == kChart ? this : nullptr;
}

UString* Chart::ClassName() const {
    static UString* const kChart = Intern(L"Chart");
    return kChart;
}

IClone* Chart::Clone() const { return new Chart(*this); }

Chart& ChartList::Append(Chart&& chart) {
    if (mItems.size() == mItems.capacity()) mItems.reserve(mItems.size() * 2 + 2);
    mItems.push_back(std::move(chart));
    return mItems.back();
}

void ChartList::RemoveAt(int index) { mItems.erase(mItems.begin() + index); }

// ---------------------------------------------------------------------------
// AAtlas

namespace {

// Moves chart `index` of `from` to the end of `to` and closes the gap.
Chart& MoveChart(ChartList& from, int index, ChartList& to) {
    Chart& moved = to.Append(std::move(from[index]));
    from.RemoveAt(index);
    return moved;
}

// Gives a reused chart its new owner's identity; a null name keeps the old one.
Chart& Reuse(Chart& chart, UString* name, int userID, void* data) {
    if (name) chart.Name(name);
    chart.mUserID = userID;
    chart.mUserData = data;
    return chart;
}

int NonNegativeGuard(int guardBand) {
    if (guardBand >= 0) return guardBand;
    ObjModel::Error(L"Negative atlas guard band");
    return 0;
}

}  // namespace

AAtlas::AAtlas(IBaseRaster* raster, int guardBand, vec4<float>* clearColor)
    : mGuardBand(NonNegativeGuard(guardBand)) {
    SetRaster(raster);
    if (clearColor) mClearColor = *clearColor;
}

AAtlas::AAtlas(const AAtlas& other)
    : ARefCounted(other),
      AAttachable(),
      IClone(),
      NetObjectCountImpl<AAtlas>(),
      mCharts(other.mCharts),
      mFreeCharts(other.mFreeCharts),
      mRaster(other.mRaster),
      mSize(other.mSize),
      mGuardBand(other.mGuardBand),
      mClearColor(other.mClearColor) {}

AAtlas::~AAtlas() = default;

void AAtlas::SetRaster(IBaseRaster* raster) {
    mRaster = raster;
    mSize = raster ? vec2<int>{raster->Width(), raster->Height()} : vec2<int>{0, 0};
}

IBaseInterface* AAtlas::GetInterface(UString* name) {
    static UString* const kAtlas = Intern(L"AAtlas");
    return name == kAtlas ? static_cast<ARefCounted*>(this) : ARefCounted::GetInterface(name);
}

bool AAtlas::Remove(Chart& chart) {
    const int index = IndexOf(chart);
    return index != -1 && RemoveAt(index);
}

Chart* AAtlas::operator[](UString* name) {
    const int index = IndexOf(name);
    return index == -1 ? nullptr : &mCharts[index];
}

int AAtlas::IndexOf(Chart& chart) {
    for (int i = 0; i < mCharts.Count(); ++i)
        if (&mCharts[i] == &chart) return i;
    return -1;
}

int AAtlas::IndexOf(UString* name) {
    for (int i = 0; i < mCharts.Count(); ++i)
        if (mCharts[i].Name() == name) return i;
    return -1;
}

int AAtlas::IndexOf(void* data, int first) {
    for (int i = std::max(first, 0); i < mCharts.Count(); ++i)
        if (mCharts[i].mUserData == data) return i;
    return -1;
}

int AAtlas::IndexOf(int userID, int first) {
    for (int i = std::max(first, 0); i < mCharts.Count(); ++i)
        if (mCharts[i].mUserID == userID) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// UniformAtlas

UniformAtlas::UniformAtlas(IBaseRaster* raster, const vec2<int>& cellSize, int guardBand)
    : AAtlas(raster, guardBand, nullptr), mCellSize(cellSize) {
    ComputeGrid();
}

// Columns and rows of whole cells with a guard band before each and after the
// last. A cell size that is negative, or zero with no guard band (no step
// between cells), gives an empty grid instead of a division by zero.
void UniformAtlas::ComputeGrid() {
    mColumns = mRows = 0;
    if (!mRaster) return;
    const int64_t stepX = static_cast<int64_t>(mCellSize.x) + mGuardBand;
    const int64_t stepY = static_cast<int64_t>(mCellSize.y) + mGuardBand;
    if (mCellSize.x < 0 || mCellSize.y < 0 || stepX <= 0 || stepY <= 0) {
        ObjModel::Error(L"Bad atlas cell size");
        return;
    }
    mColumns = static_cast<int>(std::max<int64_t>(0, (mSize.x - mGuardBand) / stepX));
    mRows = static_cast<int>(std::max<int64_t>(0, (mSize.y - mGuardBand) / stepY));
}

IBaseInterface* UniformAtlas::GetInterface(UString* name) {
    static UString* const kName = Intern(L"UniformAtlas");
    return name == kName ? static_cast<ARefCounted*>(this) : AAtlas::GetInterface(name);
}

UString* UniformAtlas::ClassName() const {
    static UString* const kName = Intern(L"UniformAtlas");
    return kName;
}

void UniformAtlas::Owner(IBaseRaster* raster) {
    SetRaster(raster);
    ComputeGrid();
    ClearCharts();
}

Chart* UniformAtlas::Add(UString* name, const vec2<int>*, int userID, void* data) {
    if (mFreeCharts.Count() > 0) {
        Chart& chart = MoveChart(mFreeCharts, mFreeCharts.Count() - 1, mCharts);
        return &Reuse(chart, name, userID, data);
    }
    if (static_cast<int64_t>(mCharts.Count()) >= static_cast<int64_t>(mColumns) * mRows) return nullptr;
    const int column = mNextCell % mColumns, row = mNextCell / mColumns;
    const int64_t x = mGuardBand + static_cast<int64_t>(column) * (static_cast<int64_t>(mCellSize.x) + mGuardBand);
    const int64_t y = mGuardBand + static_cast<int64_t>(row) * (static_cast<int64_t>(mCellSize.y) + mGuardBand);
    // SetSize may have enlarged the cells after the grid was laid out: a cell
    // reaching past the raster is not handed out.
    if (mCellSize.x < 0 || mCellSize.y < 0 || x + mCellSize.x > mSize.x || y + mCellSize.y > mSize.y) return nullptr;
    const vec2<int> origin{static_cast<int>(x), static_cast<int>(y)};
    ++mNextCell;
    return &mCharts.Append(Chart(name, origin, mCellSize, userID, data));
}

bool UniformAtlas::RemoveAt(int index) {
    if (index < 0 || index >= mCharts.Count()) return false;
    MoveChart(mCharts, index, mFreeCharts);
    return true;
}

void UniformAtlas::ClearCharts() {
    mCharts.Clear();
    mFreeCharts.Clear();
    mNextCell = 0;
}

IClone* UniformAtlas::Clone() const { return new UniformAtlas(*this); }

// ---------------------------------------------------------------------------
// NonUniformAtlas

float NonUniformAtlas::sHeightWeight = 0.1f;

NonUniformAtlas::NonUniformAtlas(IBaseRaster* raster, int columnWidth, int guardBand)
    : AAtlas(raster, guardBand, nullptr), mColumnWidth(columnWidth) {
    Owner(raster);
}

IBaseInterface* NonUniformAtlas::GetInterface(UString* name) {
    static UString* const kName = Intern(L"NonUniformAtlas");
    return name == kName ? static_cast<ARefCounted*>(this) : AAtlas::GetInterface(name);
}

UString* NonUniformAtlas::ClassName() const {
    static UString* const kName = Intern(L"NonUniformAtlas");
    return kName;
}

// A column width of 0 or less makes no columns (it would divide by zero).
void NonUniformAtlas::Owner(IBaseRaster* raster) {
    mColumnHeights.clear();
    mColumnCount = 0;
    SetRaster(raster);
    if (raster) {
        if (mColumnWidth <= 0) {
            ObjModel::Error(L"Bad atlas column width");
        } else if (mSize.x > 0) {
            mColumnCount = static_cast<int>((static_cast<int64_t>(mSize.x) + mColumnWidth - 1) / mColumnWidth);
            mColumnHeights.assign(static_cast<size_t>(mColumnCount), 0u);
        }
    }
    ClearCharts();
}

vec2<int> NonUniformAtlas::EnlargeSizeByGuard(const vec2<int>& size) const {
    return {size.x + 2 * mGuardBand, size.y + 2 * mGuardBand};
}

int NonUniformAtlas::SizeToColumnCount(const vec2<int>& size) const {
    if (mColumnWidth <= 0 || size.x <= 0) return 0;
    return static_cast<int>((static_cast<int64_t>(size.x) + mColumnWidth - 1) / mColumnWidth);
}

int NonUniformAtlas::OriginToColumn(const vec2<int>& origin) const {
    return mColumnWidth > 0 ? origin.x / mColumnWidth : 0;
}

void NonUniformAtlas::ColumnRange(const vec2<int>& origin, const vec2<int>& size, int& first, int& end) const {
    first = std::clamp(OriginToColumn(origin), 0, mColumnCount);
    end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + SizeToColumnCount(size), mColumnCount));
}

void NonUniformAtlas::FindBestFree(const vec2<int>& size, int& index, float& cost) const {
    index = -1;
    cost = 1.0e30f;
    for (int i = 0; i < mFreeCharts.Count(); ++i) {
        const vec2<int>& stored = mFreeCharts[i].mSize;
        if (stored.x < size.x || stored.y < size.y) continue;
        const float c = static_cast<float>(stored.y - size.y) * static_cast<float>(stored.x - size.x);
        if (index == -1 || c < cost) {
            index = i;
            cost = c;
        }
    }
}

// Positions are also limited to the raster's width: the last column may reach
// past the raster's right edge when its width is not a multiple of the column
// width, and a chart there would lie partly outside the raster.
void NonUniformAtlas::FindBestColumn(const vec2<int>& size, int& column, int& height, float& cost) const {
    column = -1;
    height = 0;
    cost = 1.0e30f;
    const int span = SizeToColumnCount(size);
    if (span <= 0) return;
    for (int c = 0; c + span <= mColumnCount; ++c) {
        if (static_cast<int64_t>(c) * mColumnWidth + size.x > mSize.x) break;
        unsigned top = 0;
        for (int k = c; k < c + span; ++k) top = std::max(top, mColumnHeights[static_cast<size_t>(k)]);
        if (static_cast<int64_t>(top) + size.y > mSize.y) continue;
        int64_t waste = 0;
        for (int k = c; k < c + span; ++k)
            waste += static_cast<int64_t>(mColumnWidth) * (top - mColumnHeights[static_cast<size_t>(k)]);
        const float c0 = static_cast<float>(top) * sHeightWeight + static_cast<float>(waste);
        if (c0 < cost) {
            column = c;
            height = static_cast<int>(top);
            cost = c0;
        }
    }
}

void NonUniformAtlas::InsertToColumns(const vec2<int>& origin, const vec2<int>& size) {
    int first, end;
    ColumnRange(origin, size, first, end);
    for (int k = first; k < end; ++k) mColumnHeights[static_cast<size_t>(k)] = static_cast<unsigned>(origin.y + size.y);
}

bool NonUniformAtlas::RemoveFromColumns(const vec2<int>& origin, const vec2<int>& size) {
    int first, end;
    ColumnRange(origin, size, first, end);
    const unsigned top = static_cast<unsigned>(origin.y + size.y);
    for (int k = first; k < end; ++k)
        if (mColumnHeights[static_cast<size_t>(k)] != top) return false;
    for (int k = first; k < end; ++k) mColumnHeights[static_cast<size_t>(k)] = static_cast<unsigned>(origin.y);
    return true;
}

// Sizes must be positive and small enough that the guard band cannot
// overflow them.
Chart* NonUniformAtlas::Add(UString* name, const vec2<int>* size, int userID, void* data) {
    if (!size || size->x <= 0 || size->y <= 0 || size->x > INT_MAX / 2 - mGuardBand ||
        size->y > INT_MAX / 2 - mGuardBand) {
        ObjModel::Error(L"Bad atlas chart size");
        return nullptr;
    }
    const vec2<int> g = EnlargeSizeByGuard(*size);
    int freeIndex, column, top;
    float freeCost, columnCost;
    FindBestFree(g, freeIndex, freeCost);
    FindBestColumn(g, column, top, columnCost);
    if (freeIndex == -1 && column == -1) return nullptr;
    if (freeIndex != -1 && freeCost < columnCost) {
        Chart& chart = MoveChart(mFreeCharts, freeIndex, mCharts);
        chart.mSize = *size;
        return &Reuse(chart, name, userID, data);
    }
    const vec2<int> origin{column * mColumnWidth + mGuardBand, top + mGuardBand};
    InsertToColumns(vec2<int>{column * mColumnWidth, top}, g);
    return &mCharts.Append(Chart(name, origin, *size, userID, data));
}

bool NonUniformAtlas::RemoveAt(int index) {
    if (index < 0 || index >= mCharts.Count()) return false;
    const Chart& chart = mCharts[index];
    const vec2<int> corner{chart.mOrigin.x - mGuardBand, chart.mOrigin.y - mGuardBand};
    if (!RemoveFromColumns(corner, EnlargeSizeByGuard(chart.mSize)))
        MoveChart(mCharts, index, mFreeCharts);
    else
        mCharts.RemoveAt(index);
    return true;
}

void NonUniformAtlas::ClearCharts() {
    mCharts.Clear();
    mFreeCharts.Clear();
    std::fill(mColumnHeights.begin(), mColumnHeights.end(), 0u);
}

IClone* NonUniformAtlas::Clone() const { return new NonUniformAtlas(*this); }

}  // namespace VRX::Devices
