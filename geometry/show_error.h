// The error box that a few geometry helpers show (OK button).
#pragma once

void GeometryShowError(const char* text);
