#!/bin/sh
# Draws the dialogs' shared pictures with ImageMagick. Run it here after changing a drawing.
set -eu

# The background picture at each dialog's top left: a blue band fading into the button face,
# with the padlock at its left, under the bold title.
convert -size 44x600 gradient:'#3d73b8-#d4d0c8' -rotate -90 \
    -fill none -stroke '#f2d27a' -strokewidth 3 -draw 'arc 12,4 30,24 180,360' \
    -fill '#e3b341' -stroke '#7c5a10' -strokewidth 1 -draw 'roundrectangle 9,14 33,38 3,3' \
    -fill '#7c5a10' -stroke none -draw 'circle 21,24 22.5,24' -draw 'rectangle 20,24 22,32' \
    -type TrueColor BMP3:DialogBackground.bmp

# The search's clip: a magnifier going to and fro over a page, on the button face that the
# transparent animation control leaves out.
frames=$(mktemp -d)
for i in 0 1 2 3 4 5 6 7; do
    x=$((10 + (i < 4 ? i : 7 - i) * 6))
    y=$((16 + i % 2 * 4))
    convert -size 48x48 xc:'#d4d0c8' -fill '#f7f3e3' -stroke '#7a6a40' -draw 'rectangle 8,6 34,42' \
        -stroke '#b0a27a' -draw 'line 12,14 30,14' -draw 'line 12,20 30,20' -draw 'line 12,26 30,26' \
        -draw 'line 12,32 26,32' -fill none -stroke '#1f4f9a' -strokewidth 3 \
        -draw "circle $((x + 8)),$y $((x + 15)),$y" -strokewidth 4 \
        -draw "line $((x + 13)),$((y + 5)) $((x + 20)),$((y + 12))" -type TrueColor "$frames/f$i.png"
done
ffmpeg -v error -y -framerate 8 -i "$frames/f%d.png" -c:v rawvideo -pix_fmt bgr24 Searching.avi
rm -r "$frames"
