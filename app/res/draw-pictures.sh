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
