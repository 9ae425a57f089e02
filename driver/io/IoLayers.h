#pragma once
// The I/O layer's entries of the stack's layer table.

struct StackLayers;

void IO_FillLayers(StackLayers& layers);
