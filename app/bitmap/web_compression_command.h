// Bitmap > Internet > "Compression d'un image ": the selected picture, or a
// picture made of the selection for the occasion, compressed for the web.
#pragma once

namespace pavrino::app {

class CChildFrame;

void DeclareWebCompressionCommand();
void InstallWebCompressionCommand(CChildFrame* child);

}  // namespace pavrino::app
