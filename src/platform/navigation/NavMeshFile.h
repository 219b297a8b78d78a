#pragma once
// A built navigation mesh on disk, so a level does not build its mesh again: the meshes baked
// into the game's data and the ones a player's machine built and kept in its cache folder.
//
// A file is a 40-byte header and the packed Detour tile:
//   "SCNAVMSH", format version (u32), 0 (u32), key (u64), tile size (u64),
//   FNV-1a 64 of the tile (u64), tile bytes; integers little-endian.
// The key is NavMeshCache::hashOf(geometry, settings): a file made from other geometry or
// settings, or by another format version, is stale. Any other mismatch (short file, wrong
// size or checksum, a tile whose counts or indices do not add up) is damage. Neither ever
// reaches Detour, which trusts its input.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSettings.h"

namespace scope {

class NavMeshFile {
public:
    static constexpr std::uint32_t kFormatVersion = 1;
    static constexpr std::size_t kHeaderSize = 40;

    enum class Status { Loaded, Missing, Stale, Damaged };
    struct Result {
        Status status = Status::Missing;
        std::shared_ptr<NavMesh> mesh;  // set when Loaded
        std::string problem;            // why it is stale or damaged, for the log
    };

    static std::vector<std::uint8_t> encode(const NavMesh& mesh, std::uint64_t key);
    // The mesh in `bytes` when it was made for `key`; `settings` are those the key covers.
    static Result decode(std::span<const std::uint8_t> bytes, std::uint64_t key, const NavMeshSettings& settings);

    // Missing when the file does not exist (or cannot be opened).
    static Result read(const std::filesystem::path& file, std::uint64_t key, const NavMeshSettings& settings);
    // Writes through a temporary file and a rename, so a reader never sees half a file.
    // Creates the folder. False with `error` set when it could not.
    static bool write(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& error);
};

}  // namespace scope
