#pragma once
// How an image's sound comment is heard. The image knows only its file; the
// program installs the player at start-up. With none installed nothing plays.

#include <filesystem>
#include <functional>

struct CommentSoundPlayer {
    // Starts the file in the background; true when it plays.
    std::function<bool(const std::filesystem::path& file)> play;
    // The image that holds the file is going: stop the file if it plays.
    std::function<void(const std::filesystem::path& file)> close;
};

// Puts a player in place (an empty one takes it away).
void SetCommentSoundPlayer(CommentSoundPlayer player);

// Plays a comment file; false when no player is installed or it refused.
bool PlayCommentSound(const std::filesystem::path& file);
// Tells the player that the image holding the file is destroyed.
void CloseCommentSound(const std::filesystem::path& file);
