#!/bin/sh
# Draws the dialogs' shared pictures with ImageMagick. Run it here after changing a drawing.
set -eu

icon() {
    convert -size 64x64 xc:none -draw "$2" \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 16x16 \) -delete 0 "$1.ico"
}

# A drive's body: a grey box lit from above.
body='fill #8d949c stroke #4a5057 stroke-width 2 roundrectangle 4,26 60,54 5,5
      fill #c4c9cf stroke none rectangle 7,29 57,37'
# A kiveled drive carries a gold padlock on its front; a plain one a green light.
icon KiveledDrive "$body fill none stroke #7c5a10 stroke-width 4 arc 22,6 42,30 180,360
    fill #e3b341 stroke #7c5a10 stroke-width 2 roundrectangle 18,16 46,40 3,3
    fill #7c5a10 stroke none circle 32,26 34,26 rectangle 31,26 33,34"
icon PlainDrive "$body fill #39d353 circle 50,46 53,46"

# The background picture at each dialog's top left: a blue band fading into the button face,
# with the padlock at its left, under the bold title.
convert -size 44x600 gradient:'#3d73b8-#d4d0c8' -rotate -90 \
    -fill none -stroke '#f2d27a' -strokewidth 3 -draw 'arc 12,4 30,24 180,360' \
    -fill '#e3b341' -stroke '#7c5a10' -strokewidth 1 -draw 'roundrectangle 9,14 33,38 3,3' \
    -fill '#7c5a10' -stroke none -draw 'circle 21,24 22.5,24' -draw 'rectangle 20,24 22,32' \
    -type TrueColor BMP3:DialogBackground.bmp
