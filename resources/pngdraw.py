"""Drawing helpers of the icon scripts: a PNG writer and the shape tests they draw with."""
import math
import os
import struct
import zlib

SIZE = 64
CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GREEN = (25, 140, 25, 255)
BLUE = (30, 90, 200, 255)
RED = (212, 54, 56, 255)


def png_writer(script):
    """A png(path, pixels, size) that writes its paths relative to the folder of script."""
    folder = os.path.dirname(os.path.abspath(script))

    def png(path, pixels, size=SIZE):
        """Writes size x size RGBA pixels as a PNG file; pixels(x, y) draws on a SIZE x SIZE canvas."""
        raw = bytearray()
        scale = SIZE / size
        for y in range(size):
            raw.append(0)  # filter type: none
            for x in range(size):
                raw.extend(pixels((x + 0.5) * scale, (y + 0.5) * scale))

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
        with open(os.path.join(folder, path), 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                    + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))
    return png


def inside_polygon(x, y, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def near_segment(x, y, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2
