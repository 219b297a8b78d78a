/*
 * Turns a mesh into checksummed bytes and back, and moves those bytes to and from disk. On
 * loading, read() hands the bytes to decode(), which tests the header, then the checksum, then
 * copies the tile into Detour's own memory, where checkTile() walks its counts and indices before
 * NavMesh::Impl::adopt() gets it. Rejected content comes back as a status with a reason. Saving
 * takes two calls: the caller passes what encode() returned to write().
 */
#include "platform/navigation/NavMeshFile.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/navigation/Fnv1a.h"
#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshImpl.h"

namespace scope {
namespace {

// A char array rather than a string literal, so no terminating zero slips into the header and the
// later fields keep their offsets.
constexpr char kMagic[8] = {'S', 'C', 'N', 'A', 'V', 'M', 'S', 'H'};

// Files are little-endian whatever the machine; these move one integer in or out.
template <class T>
void put(std::vector<std::uint8_t>& out, T v) {
    // Lowest byte first: the 32-bit value 0x01020304 goes out as 04 03 02 01.
    for (std::size_t i = 0; i < sizeof v; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
template <class T>
T get(const std::uint8_t* p) {
    T v = 0;
    // The cast to T has to come before the shift: a byte promoted to int could not be shifted by
    // the 56 bits that the top byte of a 64-bit value needs.
    for (std::size_t i = 0; i < sizeof v; ++i) v |= static_cast<T>(p[i]) << (8 * i);
    return v;
}

std::uint64_t checksum(std::span<const std::uint8_t> b) {
    Fnv1a h;
    h.bytes(b.data(), b.size());
    return h.result();
}

// Rounds up to a multiple of four, the way Detour pads the sections of a tile: 5 becomes 8, 8
// stays 8.
constexpr std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

bool finite(const float* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Everything Detour reads from a tile without checking it: the section sizes the counts
// imply, and every index inside a section. `tile` is aligned (it comes from dtAlloc).
// Returns what is wrong, or an empty string.
std::string checkTile(const unsigned char* tile, std::size_t size) {
    if (size < align4(sizeof(dtMeshHeader))) return "tile shorter than its header";
    dtMeshHeader h;
    std::memcpy(&h, tile, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "not a tile of this Detour version";
    // Bounding the counts first keeps the size products below from growing out of hand on a
    // garbage header.
    constexpr int kMaxCount = 1 << 24;
    for (int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                  h.detailTriCount, h.bvNodeCount, h.offMeshConCount})
        if (n < 0 || n > kMaxCount) return "tile count out of range";
    if (h.offMeshConCount != 0) return "tile has off-mesh connections, which levels never use";
    // The polygon loop below uses one index for both arrays, which relies on this equality.
    if (h.detailMeshCount != h.polyCount) return "tile has a detail mesh count other than its polygon count";
    auto n = [](int count) { return static_cast<std::size_t>(count); };
    // The sections follow each other in the order Detour lays them out, so each offset is the
    // previous one plus that section's padded size. Changing the order here would make the checks
    // read the wrong data.
    const std::size_t vertsAt = align4(sizeof(dtMeshHeader));
    const std::size_t polysAt = vertsAt + align4(sizeof(float) * 3 * n(h.vertCount));
    const std::size_t linksAt = polysAt + align4(sizeof(dtPoly) * n(h.polyCount));
    const std::size_t detailAt = linksAt + align4(sizeof(dtLink) * n(h.maxLinkCount));
    const std::size_t detailVertsAt = detailAt + align4(sizeof(dtPolyDetail) * n(h.detailMeshCount));
    const std::size_t detailTrisAt = detailVertsAt + align4(sizeof(float) * 3 * n(h.detailVertCount));
    const std::size_t bvAt = detailTrisAt + align4(4 * n(h.detailTriCount));
    const std::size_t end = bvAt + align4(sizeof(dtBVNode) * n(h.bvNodeCount));
    // Has to come before the section pointers below are read: an exact match means each section
    // lies inside the buffer.
    if (end != size) return "tile size does not match its counts";
    if (!finite(h.bmin, 3) || !finite(h.bmax, 3) || !std::isfinite(h.bvQuantFactor))
        return "tile bounds are not finite";
    const auto* verts = reinterpret_cast<const float*>(tile + vertsAt);
    const auto* detailVerts = reinterpret_cast<const float*>(tile + detailVertsAt);
    if (!finite(verts, 3 * n(h.vertCount)) || !finite(detailVerts, 3 * n(h.detailVertCount)))
        return "tile vertex is not finite";
    const auto* polys = reinterpret_cast<const dtPoly*>(tile + polysAt);
    const auto* details = reinterpret_cast<const dtPolyDetail*>(tile + detailAt);
    const unsigned char* tris = tile + detailTrisAt;
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[i];
        // The upper limit also keeps j inside the fixed-size verts and neis arrays of dtPoly.
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON || p.getType() != DT_POLYTYPE_GROUND)
            return "polygon " + std::to_string(i) + " is malformed";
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount) return "polygon " + std::to_string(i) + " names a missing vertex";
            const unsigned short nei = p.neis[j];
            // A neighbour is stored as its polygon index plus one, with 0 for none, so with 10
            // polygons the values 1 to 10 are valid. DT_EXT_LINK marks an edge on the tile border,
            // which holds no polygon index.
            if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount)
                return "polygon " + std::to_string(i) + " names a missing neighbour";
        }
        const dtPolyDetail& d = details[i];
        if (d.vertBase + d.vertCount > n(h.detailVertCount) || d.triBase + d.triCount > n(h.detailTriCount))
            return "detail mesh " + std::to_string(i) + " runs past the tile";
        for (std::size_t t = d.triBase; t < d.triBase + d.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (tris[4 * t + k] >= p.vertCount + d.vertCount)
                    return "detail triangle " + std::to_string(t) + " names a missing vertex";
    }
    const auto* nodes = reinterpret_cast<const dtBVNode*>(tile + bvAt);
    for (int i = 0; i < h.bvNodeCount; ++i) {
        // When a query misses an inner node, Detour jumps from i to i - k: node 3 holding -4 leads
        // to node 7. Landing exactly on the node count is allowed, since that ends the walk.
        const int k = nodes[i].i;
        // A leaf names its polygon; an inner node how many nodes its subtree spans.
        if (k >= 0 ? k >= h.polyCount : (k == INT_MIN || i - k > h.bvNodeCount))
            return "bounding-volume node " + std::to_string(i) + " points outside the tile";
    }
    return {};
}

// Leaves the mesh pointer null, as callers expect of any status but Loaded.
NavMeshFile::Result problem(NavMeshFile::Status status, std::string why) {
    NavMeshFile::Result r;
    r.status = status;
    r.problem = std::move(why);
    return r;
}

}  // namespace

std::vector<std::uint8_t> NavMeshFile::encode(const NavMesh& mesh, std::uint64_t key) {
    const std::span<const std::uint8_t> tile = mesh.tileData();
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(kHeaderSize + tile.size());
    put(out, kFormatVersion);
    // Fills bytes 12 to 15, which puts the key at 16, the size at 24, the checksum at 32 and the
    // tile at 40; decode() reads from these same offsets.
    put(out, std::uint32_t{0});
    put(out, key);
    put(out, static_cast<std::uint64_t>(tile.size()));
    put(out, checksum(tile));
    out.insert(out.end(), tile.begin(), tile.end());
    return out;
}

NavMeshFile::Result NavMeshFile::decode(std::span<const std::uint8_t> bytes, std::uint64_t key,
                                        const NavMeshSettings& settings) {
    if (bytes.size() < kHeaderSize) return problem(Status::Damaged, "shorter than its header");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return problem(Status::Damaged, "not a navigation mesh file");
    const std::uint8_t* p = bytes.data();
    const auto version = get<std::uint32_t>(p + 8);
    // Version and key are compared before size and checksum, so a file from another format version
    // or other inputs is reported as stale and not as damaged.
    if (version != kFormatVersion)
        return problem(Status::Stale, "format version " + std::to_string(version) + ", this game reads " +
                                          std::to_string(kFormatVersion));
    if (get<std::uint64_t>(p + 16) != key) return problem(Status::Stale, "made from other geometry or settings");
    const auto size = get<std::uint64_t>(p + 24);
    const std::span<const std::uint8_t> tile = bytes.subspan(kHeaderSize);
    if (size != tile.size())
        return problem(Status::Damaged, "holds " + std::to_string(tile.size()) + " tile bytes, its header says " +
                                            std::to_string(size));
    if (get<std::uint64_t>(p + 32) != checksum(tile)) return problem(Status::Damaged, "checksum mismatch");

    // Detour's allocator is required because adopt() takes the tile over. The copy also gives
    // checkTile() the alignment it needs, which a position 40 bytes into the caller's buffer does
    // not promise.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!data) return problem(Status::Damaged, "out of memory for " + std::to_string(tile.size()) + " bytes");
    std::memcpy(data, tile.data(), tile.size());
    if (std::string why = checkTile(data, tile.size()); !why.empty()) {
        // The tile still belongs to this function here; once adopt() is called it does not, so the
        // catch below must not free it.
        dtFree(data);
        return problem(Status::Damaged, why);
    }
    try {
        Result r;
        // The settings come from the caller because the file holds only their hash, as part of the
        // key.
        r.mesh = std::make_shared<NavMesh>(NavMesh::Impl::adopt(data, static_cast<int>(tile.size()), settings, "NavMeshFile"));
        r.status = Status::Loaded;
        return r;
    } catch (const NavError& e) {
        return problem(Status::Damaged, e.what());
    }
}

NavMeshFile::Result NavMeshFile::read(const std::filesystem::path& file, std::uint64_t key,
                                      const NavMeshSettings& settings) {
    std::ifstream in(file, std::ios::binary);
    // A default Result has status Missing.
    if (!in) return {};
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return problem(Status::Damaged, "read error");
    return decode(bytes, key, settings);
}

bool NavMeshFile::write(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // A name of its own, so two games writing the same mesh at once never share a half file.
    std::filesystem::path temp = file;
    // Appended to the full name, so the temporary file sits in the target's folder and the rename
    // stays within one file system.
    temp += "." + std::to_string(std::random_device{}()) + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk shows up in the test below, and the
        // file is no longer open when it is renamed or removed.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is put together before remove(), which overwrites ec.
        error = "cannot rename " + temp.string() + " to " + file.filename().string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace scope
