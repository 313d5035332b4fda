#pragma once
// Texture atlases: the bookkeeping of many small images (charts) packed into
// one raster. An atlas hands out rectangles by name, user identifier and user
// data and takes them back; the caller copies the pixels. UniformAtlas cuts
// the raster into equal cells; NonUniformAtlas packs charts of any size into
// fixed-width columns filled from y = 0 upward.

#include <vector>

#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class IBaseRaster;

// One rectangle of an atlas. Charts live by value in the atlas's lists; a
// move carries the name, attachments and fields and leaves the slot empty.
class Chart : public VRX::Objects::AUniqueName,
              public VRX::Objects::AAttachable,
              public VRX::Objects::IClone,
              public VRX::Objects::NetObjectCountImpl<Chart>,
              public VRX::Objects::IBaseInterface {
public:
    Chart() = default;
    Chart(VRX::Objects::UString* name, const vec2<int>& origin, const vec2<int>& size, int userID, void* data);
    // A copy has the same name and fields and no attachments.
    Chart(const Chart& other);
    Chart(Chart&& other) noexcept;
    Chart& operator=(const Chart& other);
    Chart& operator=(Chart&& other) noexcept;
    ~Chart() override = default;

    IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    IClone* Clone() const override;

    vec2<int> mOrigin;  // first pixel inside the raster, guard band added
    vec2<int> mSize;    // as requested (the cell size for a uniform atlas)
    int mUserID = 0;
    void* mUserData = nullptr;  // not owned
};

// The charts of an atlas in order. Appending to a full list grows it to
// 2n + 2 slots; removing closes the gap.
class ChartList {
public:
    int Count() const { return static_cast<int>(mItems.size()); }
    Chart& operator[](int i) { return mItems[static_cast<size_t>(i)]; }
    const Chart& operator[](int i) const { return mItems[static_cast<size_t>(i)]; }
    Chart& Append(Chart&& chart);
    void RemoveAt(int index);
    void Clear() { mItems.clear(); }

private:
    std::vector<Chart> mItems;
};

class AAtlas : public VRX::Objects::ARefCounted,
               public VRX::Objects::AAttachable,
               public VRX::Objects::IClone,
               public VRX::Objects::NetObjectCountImpl<AAtlas> {
public:
    AAtlas(IBaseRaster* raster, int guardBand, vec4<float>* clearColor);
    AAtlas(const AAtlas& other);
    ~AAtlas() override;

    IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    virtual int CurObjectCount() const { return NetObjectCount(); }

    virtual void Owner(IBaseRaster* raster) = 0;
    virtual int ChartCount() const { return mCharts.Count(); }
    // The new chart (valid until the chart list changes), or null.
    virtual Chart* Add(VRX::Objects::UString* name, const vec2<int>* size, int userID, void* data) = 0;
    virtual bool Remove(Chart& chart);
    // False for an index outside the charts in use.
    virtual bool RemoveAt(int index) = 0;
    virtual void ClearCharts() = 0;
    virtual Chart* operator[](VRX::Objects::UString* name);
    // No range check: the caller keeps i below ChartCount().
    virtual Chart& operator[](int i) { return mCharts[i]; }
    virtual Chart& GetChart(int i) { return mCharts[i]; }
    virtual bool Contains(Chart& chart) { return IndexOf(chart) != -1; }
    virtual bool Contains(VRX::Objects::UString* name) { return IndexOf(name) != -1; }
    virtual bool Contains(void* data) { return IndexOf(data, 0) != -1; }
    virtual bool Contains(int userID) { return IndexOf(userID, 0) != -1; }
    virtual int IndexOf(Chart& chart);
    virtual int IndexOf(VRX::Objects::UString* name);
    virtual int IndexOf(void* data, int first);
    virtual int IndexOf(int userID, int first);
    IClone* Clone() const override = 0;
    virtual void SetSize(const vec2<int>& size) { mSize = size; }

    IBaseRaster* Raster() const { return mRaster; }
    const vec2<int>& Size() const { return mSize; }
    int GuardBand() const { return mGuardBand; }
    const vec4<float>& ClearColor() const { return mClearColor; }
    const ChartList& FreeCharts() const { return mFreeCharts; }

protected:
    // Sets the raster and the atlas size from it ((0, 0) without one).
    void SetRaster(IBaseRaster* raster);

    ChartList mCharts;
    ChartList mFreeCharts;
    IBaseRaster* mRaster = nullptr;  // not owned
    vec2<int> mSize;
    int mGuardBand = 0;
    vec4<float> mClearColor;
};

class UniformAtlas : public AAtlas {
public:
    UniformAtlas(IBaseRaster* raster, const vec2<int>& cellSize, int guardBand);
    UniformAtlas(const UniformAtlas& other) = default;

    IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    void Owner(IBaseRaster* raster) override;
    Chart* Add(VRX::Objects::UString* name, const vec2<int>* size, int userID, void* data) override;
    bool RemoveAt(int index) override;
    void ClearCharts() override;
    IClone* Clone() const override;
    // Replaces the cell size only.
    void SetSize(const vec2<int>& cellSize) override { mCellSize = cellSize; }

    const vec2<int>& CellSize() const { return mCellSize; }
    int Columns() const { return mColumns; }
    int Rows() const { return mRows; }

private:
    void ComputeGrid();

    vec2<int> mCellSize;
    int mNextCell = 0;
    int mColumns = 0;
    int mRows = 0;
};

class NonUniformAtlas : public AAtlas {
public:
    NonUniformAtlas(IBaseRaster* raster, int columnWidth, int guardBand);
    NonUniformAtlas(const NonUniformAtlas& other) = default;

    IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    void Owner(IBaseRaster* raster) override;
    Chart* Add(VRX::Objects::UString* name, const vec2<int>* size, int userID, void* data) override;
    bool RemoveAt(int index) override;
    void ClearCharts() override;
    IClone* Clone() const override;

    // Building blocks of Add and RemoveAt; sizes passed to the last four
    // include the guard band.
    vec2<int> EnlargeSizeByGuard(const vec2<int>& size) const;
    int SizeToColumnCount(const vec2<int>& size) const;
    int OriginToColumn(const vec2<int>& origin) const;
    void FindBestFree(const vec2<int>& size, int& index, float& cost) const;
    void FindBestColumn(const vec2<int>& size, int& column, int& height, float& cost) const;
    void InsertToColumns(const vec2<int>& origin, const vec2<int>& size);
    bool RemoveFromColumns(const vec2<int>& origin, const vec2<int>& size);

    int ColumnCount() const { return mColumnCount; }
    int ColumnWidth() const { return mColumnWidth; }
    unsigned ColumnHeight(int column) const { return mColumnHeights[static_cast<size_t>(column)]; }

    static float sHeightWeight;

private:
    // The columns [first, first + count) clipped to the column array.
    void ColumnRange(const vec2<int>& origin, const vec2<int>& size, int& first, int& end) const;

    int mColumnCount = 0;
    int mColumnWidth = 0;
    std::vector<unsigned> mColumnHeights;
};

}  // namespace VRX::Devices
