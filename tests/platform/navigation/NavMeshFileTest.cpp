// Navigation meshes written to disk and read back: the same mesh, or a clear refusal.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cstring>
#include <functional>

#include "NavTestScenes.h"
#include "platform/navigation/Fnv1a.h"
#include "platform/navigation/NavMeshFile.h"

namespace scope {
namespace {

// The value itself does not matter, only that encode and decode are given the same one; kKey + 1
// then acts as the key of other geometry.
constexpr std::uint64_t kKey = 0x1234abcd5678ef00ULL;

std::vector<std::uint8_t> yardFile() { return NavMeshFile::encode(*navtest::wallYardMesh(), kKey); }

// Rewrites the checksum after a change to the tile, as a file damaged on purpose would be.
void reseal(std::vector<std::uint8_t>& bytes) {
    // The sum covers only the bytes after the header, so edits to the header itself need no
    // resealing.
    Fnv1a h;
    h.bytes(bytes.data() + NavMeshFile::kHeaderSize, bytes.size() - NavMeshFile::kHeaderSize);
    const std::uint64_t sum = h.result();
    // Stored in bytes 32 to 39, lowest byte first: a sum of 0x0102030405060708 puts 0x08 in byte
    // 32 and 0x01 in byte 39.
    for (int i = 0; i < 8; ++i) bytes[32 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
}

dtMeshHeader tileHeader(const std::vector<std::uint8_t>& bytes) {
    // Copied out instead of cast in place, since a position inside a byte vector need not be
    // aligned for the struct.
    dtMeshHeader h;
    std::memcpy(&h, bytes.data() + NavMeshFile::kHeaderSize, sizeof h);
    return h;
}

// Offset in the file of the first polygon (Detour's layout: header, vertices, polygons).
std::size_t firstPolygonAt(const std::vector<std::uint8_t>& bytes) {
    // Rounds up to a multiple of four, as Detour pads each section of a tile: 5 becomes 8, and 8
    // stays 8.
    auto align4 = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    return NavMeshFile::kHeaderSize + align4(sizeof(dtMeshHeader)) +
           align4(sizeof(float) * 3 * static_cast<std::size_t>(tileHeader(bytes).vertCount));
}

// Changes the tile's first polygon and reseals the file.
void editFirstPolygon(std::vector<std::uint8_t>& bytes, const std::function<void(dtPoly&)>& edit) {
    dtPoly p;
    std::memcpy(&p, bytes.data() + firstPolygonAt(bytes), sizeof p);
    // The edit works on a copy, which is then written back. Resealing afterwards lets the file
    // pass the checksum, so the check of the polygon itself has to refuse it.
    edit(p);
    std::memcpy(bytes.data() + firstPolygonAt(bytes), &p, sizeof p);
    reseal(bytes);
}

TEST(NavMeshFile, ReadBackMeshIsTheSameMesh) {
    const NavMesh& built = *navtest::wallYardMesh();
    const std::vector<std::uint8_t> bytes = yardFile();
    const NavMeshFile::Result r = NavMeshFile::decode(bytes, kKey, built.settings());
    ASSERT_EQ(r.status, NavMeshFile::Status::Loaded) << r.problem;
    const NavMesh& read = *r.mesh;
    EXPECT_EQ(read.polygonCount(), built.polygonCount());
    EXPECT_EQ(read.boundsMin(), built.boundsMin());
    EXPECT_EQ(read.boundsMax(), built.boundsMax());
    const auto a = built.tileData(), b = read.tileData();
    // The tile survives byte for byte, so path queries on the two meshes must agree as well,
    // including the island that no path reaches.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    ASSERT_TRUE(read.pathLength(navtest::kSouth, navtest::kNorth).has_value());
    EXPECT_FLOAT_EQ(*read.pathLength(navtest::kSouth, navtest::kNorth), *built.pathLength(navtest::kSouth, navtest::kNorth));
    EXPECT_FALSE(read.pathLength(navtest::kSouth, navtest::kIsland).has_value());
}

TEST(NavMeshFile, StaleOrDamagedFilesAreRefusedWithTheReason) {
    using Status = NavMeshFile::Status;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> change;
        Status status;
        const char* problem;
        // Only the case about other geometry overrides the key; the rest must be refused for what
        // is in the bytes.
        std::uint64_t key = kKey;
    };
    // Stale means a sound file made for something else, and Damaged one that cannot be used at
    // all. The version case is not resealed and still reports Stale, as the header lies outside
    // the checksum.
    const Case cases[] = {
        {"made for other geometry", [](auto&) {}, Status::Stale, "other geometry", kKey + 1},
        {"another format version", [](auto& b) { b[8] = 2; }, Status::Stale, "format version 2"},
        {"empty", [](auto& b) { b.clear(); }, Status::Damaged, "shorter than its header"},
        {"cut inside the header", [](auto& b) { b.resize(20); }, Status::Damaged, "shorter than its header"},
        {"not a mesh file", [](auto& b) { b[0] = 'X'; }, Status::Damaged, "not a navigation mesh file"},
        {"cut inside the tile", [](auto& b) { b.resize(b.size() - 10); }, Status::Damaged, "its header says"},
        {"one bit flipped in the tile", [](auto& b) { b[NavMeshFile::kHeaderSize + 200] ^= 0x10; }, Status::Damaged,
         "checksum"},
        {"tile counts that do not add up",
         [](auto& b) {
             b[NavMeshFile::kHeaderSize + offsetof(dtMeshHeader, vertCount)] += 1;
             // With the checksum right again, only comparing the counts with the size of the tile
             // can reveal the extra vertex.
             reseal(b);
         },
         Status::Damaged, "does not match its counts"},
        {"a polygon naming a missing vertex",
         [](auto& b) {
             // Vertex indices run from 0 to vertCount - 1. With 50 vertices this writes 57, where
             // 49 is the last that exists.
             editFirstPolygon(b, [&](dtPoly& p) { p.verts[1] = static_cast<unsigned short>(tileHeader(b).vertCount + 7); });
         },
         Status::Damaged, "missing vertex"},
        {"a polygon naming a missing neighbour",
         [](auto& b) {
             // Detour stores neighbours as index plus one, with 0 for none, so polyCount is still
             // valid. With 20 polygons, 20 names the last one and 21 is the first that is missing.
             editFirstPolygon(b, [&](dtPoly& p) { p.neis[0] = static_cast<unsigned short>(tileHeader(b).polyCount + 1); });
         },
         Status::Damaged, "missing neighbour"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = yardFile();
        c.change(bytes);
        const NavMeshFile::Result r = NavMeshFile::decode(bytes, c.key, {});
        EXPECT_EQ(r.status, c.status) << c.name;
        // A refusal never hands out a mesh, so a caller cannot use a half-read one by mistake.
        EXPECT_EQ(r.mesh, nullptr) << c.name;
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.name << ": " << r.problem;
    }
}

}  // namespace
}  // namespace scope
