/*
 * Holds one process-wide set of callbacks and forwards play and close requests to it; with no play
 * callback the answer is false, and closing does nothing.
 */
#include "raster/comment_sound.h"

#include <utility>

namespace {

CommentSoundPlayer& Installed()
{
    static CommentSoundPlayer player;
    return player;
}

}  // namespace

void SetCommentSoundPlayer(CommentSoundPlayer player) { Installed() = std::move(player); }

bool PlayCommentSound(const std::filesystem::path& file)
{
    const CommentSoundPlayer& p = Installed();
    return p.play ? p.play(file) : false;
}

void CloseCommentSound(const std::filesystem::path& file)
{
    const CommentSoundPlayer& p = Installed();
    if (p.close) p.close(file);
}
