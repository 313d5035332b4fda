#include "vrx/devices/Utilities/EnhancedMeshFile.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <sstream>

namespace VRX {
namespace {

// Reads "(" c0 "," c1 ... ")" into c; false (stream state: bad bit alone)
// at the first token that does not fit.
bool ReadComponents(std::istream& in, float* c, int n) {
    char ch = 0;
    if (!(in >> ch)) {
        in.clear(std::ios::badbit);
        return false;
    }
    if (ch != '(') {
        in.putback(ch);
        in.clear(std::ios::badbit);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!(in >> c[i]) || !(in >> ch) || ch != (i + 1 < n ? ',' : ')')) {
            in.clear(std::ios::badbit);
            return false;
        }
    }
    return true;
}

void WriteComponents(std::ostream& out, const float* c, int n) {
    out << '(';
    for (int i = 0; i < n; ++i) out << c[i] << (i + 1 < n ? ',' : ')');
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const vec2<float>& v) {
    const float c[2] = {v.x, v.y};
    WriteComponents(out, c, 2);
    return out;
}

std::ostream& operator<<(std::ostream& out, const vec3<float>& v) {
    const float c[3] = {v.x, v.y, v.z};
    WriteComponents(out, c, 3);
    return out;
}

std::ostream& operator<<(std::ostream& out, const vec4<float>& v) {
    const float c[4] = {v.x, v.y, v.z, v.w};
    WriteComponents(out, c, 4);
    return out;
}

std::istream& operator>>(std::istream& in, vec2<float>& v) {
    float c[2];
    if (ReadComponents(in, c, 2)) v = {c[0], c[1]};
    return in;
}

std::istream& operator>>(std::istream& in, vec3<float>& v) {
    float c[3];
    if (ReadComponents(in, c, 3)) v = {c[0], c[1], c[2]};
    return in;
}

std::istream& operator>>(std::istream& in, vec4<float>& v) {
    float c[4];
    if (ReadComponents(in, c, 4)) v = {c[0], c[1], c[2], c[3]};
    return in;
}

}  // namespace VRX

namespace VRX::Utilities {
namespace {

// The section keywords in the order the sections must appear.
constexpr const char* kKeywords[] = {"vertex_data",    "normal_data",         "index_data",
                                     "edgenormal_data", "edgeflags_data",     "edgeflagsindex_data",
                                     "texture_data",   "tangent_data",        "binormal_data"};
constexpr int kKeywordCount = 9;

// The first keyword from `first` on that the line contains, or -1.
int FindKeyword(const std::string& line, int first) {
    for (int k = first; k < kKeywordCount; ++k)
        if (line.find(kKeywords[k]) != std::string::npos) return k;
    return -1;
}

// How many elements of at least minChars characters the rest of the stream
// can hold; 0 when the stream cannot tell.
long long ElementsLeft(std::istream& in, int minChars) {
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1)) return 0;
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.clear();
    in.seekg(here);
    if (end == std::streampos(-1) || end < here) return 0;
    return static_cast<long long>(end - here) / minChars + 1;
}

// One section: the count of the header line reserves room (never more than
// the rest of the stream can fill), then elements are appended until one
// fails to parse.
template <class T>
void ReadSection(std::istream& in, const std::string& header, VRX::Objects::_ArrayList<T, VRX::Objects::NoLifetime>& list,
                 int minChars) {
    std::istringstream words(header);
    std::string word;
    int count = 0;
    if (!(words >> word >> count)) count = 0;
    long long reserve = count > 0 ? ElementsLeft(in, minChars) : 0;
    if (reserve > count) reserve = count;
    list.Clear();
    list.SetCapacity(static_cast<int>(reserve));
    T element{};
    while (in >> element) list.Append(element);
}

}  // namespace

bool ReadEnhancedMesh(std::istream& in, Vec3fList& vertices, Vec3fList& normals, UIntList& indices,
                      Vec3fList& edgeNormals, Vec2fList& textureCoordinates, Vec3fList& tangents,
                      Vec3fList& binormals, UIntList& edgeFlags, UIntList& edgeFlagIndices) {
    vertices.Clear();
    normals.Clear();
    indices.Clear();
    edgeNormals.Clear();
    textureCoordinates.Clear();
    tangents.Clear();
    binormals.Clear();
    edgeFlags.Clear();
    edgeFlagIndices.Clear();

    // Shortest texts of one element with its separator: "(a,b,c)", "(a,b)", "1".
    constexpr int kVec3Chars = 7, kVec2Chars = 5, kUIntChars = 1;
    std::string line;
    bool remainder = false;  // line holds the rest of a section's last line
    int firstKeyword = 0;
    for (;;) {
        if (!remainder) {
            if (!std::getline(in, line)) break;
            firstKeyword = 0;
        }
        remainder = false;
        const int k = FindKeyword(line, firstKeyword);
        if (k < 0) continue;
        switch (k) {
        case 0: ReadSection(in, line, vertices, kVec3Chars); break;
        case 1: ReadSection(in, line, normals, kVec3Chars); break;
        case 2: ReadSection(in, line, indices, kUIntChars); break;
        case 3: ReadSection(in, line, edgeNormals, kVec3Chars); break;
        case 4: ReadSection(in, line, edgeFlags, kUIntChars); break;
        case 5: ReadSection(in, line, edgeFlagIndices, kUIntChars); break;
        case 6: ReadSection(in, line, textureCoordinates, kVec2Chars); break;
        case 7: ReadSection(in, line, tangents, kVec3Chars); break;
        default: ReadSection(in, line, binormals, kVec3Chars); break;
        }
        // The token that ended the section starts the next line to examine,
        // which may only open a later section.
        in.clear();
        std::getline(in, line);
        if (k + 1 < kKeywordCount) {
            remainder = true;
            firstKeyword = k + 1;
        }
    }
    return vertices.Count() > 0;
}

bool ReadEnhancedMeshFile(std::wstring path, Vec3fList& vertices, Vec3fList& normals, UIntList& indices,
                          Vec3fList& edgeNormals, Vec2fList& textureCoordinates, Vec3fList& tangents,
                          Vec3fList& binormals, UIntList& edgeFlags, UIntList& edgeFlagIndices) {
    // Converted whole or not at all: a path cut short could name another file.
    char name[1024];
    size_t used = 0;
    std::mbstate_t state{};
    for (wchar_t c : path) {
        char bytes[MB_LEN_MAX];
        const size_t n = c == L'\0' ? static_cast<size_t>(-1) : std::wcrtomb(bytes, c, &state);
        if (n == static_cast<size_t>(-1) || used + n > sizeof(name) - 1) return false;
        std::memcpy(name + used, bytes, n);
        used += n;
    }
    name[used] = '\0';

    std::ifstream file(name);
    if (!file.is_open()) return false;
    const bool read = ReadEnhancedMesh(file, vertices, normals, indices, edgeNormals, textureCoordinates, tangents,
                                       binormals, edgeFlags, edgeFlagIndices);
    file.close();
    return read;
}

}  // namespace VRX::Utilities
