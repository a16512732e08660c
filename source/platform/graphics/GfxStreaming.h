// Pictures in the component stream (docs/FILER.md): what graphics,
// pictures and image lists keep there as defined properties.
//
// - A graphic held by a property (a button's glyph) writes "Data": the bytes
//   its SaveToStream writes, when it is not empty; reading loads them back.
// - A picture writes "Data": one length byte and the class name of its
//   graphic, then the graphic's bytes, when it holds a graphic that is not
//   empty. Reading makes the graphic of that name among the classes of the
//   registered picture formats (any other name is refused as an invalid
//   value) and loads it; an empty block empties the picture.
// - An image list writes "Bitmap": its images in the list's binary form
//   (WriteData), always; reading hands the block to ReadData. The
//   framework's list writes back the bytes it was loaded with.
// - A colour property (of the type `TypeInfoTColor`) is written by name
//   when its value has one (clRed, clBtnFace), else as a number; both read.
// Damaged bytes raise the graphic's own error, which the filer reports as
// the property's error; the object then keeps what it held.
#pragma once

namespace vcl {

void InitializeGfxStreaming();
void FinalizeGfxStreaming();

}  // namespace vcl
