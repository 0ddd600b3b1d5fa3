#include "records/image_bounds.h"

#include <limits>

bool ExpectImageBytes(CInStream& stream, std::int32_t width, std::int32_t height,
                      std::size_t bytesPerPixel) {
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    return stream.ExpectBytes(CInStream::kUnreadable);
  return stream.ExpectBytes(pixels * bytesPerPixel);
}
