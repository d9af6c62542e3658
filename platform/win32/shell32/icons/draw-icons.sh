#!/bin/sh
# Draws the shell's icons with ImageMagick: each is a drawing on a 64 x 64 grid, kept at 32 x 32
# and 16 x 16 in one .ico. Run it here after changing a drawing.
set -eu

draw() {
    convert -size 64x64 xc:none -draw "$2" \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 16x16 \) -delete 0 "$1.ico"
}

# A drive's body: a grey box lit from above, with a green light on its front.
body='fill #8d949c stroke #4a5057 stroke-width 2 roundrectangle 4,22 60,50 5,5
      fill #c4c9cf stroke none rectangle 7,25 57,33 fill #39d353 circle 50,42 53,42'
# A page with its corner folded.
page='fill white stroke #5b6470 stroke-width 2 polygon 12,4 42,4 54,16 54,60 12,60
      fill #d7dde4 polygon 42,4 42,16 54,16'

draw FixedDrive "$body"
draw NetworkDrive "$body stroke #2b5fa8 stroke-width 4 line 32,50 32,60 line 12,60 52,60"
draw CdDrive "$body fill #e8ecf2 stroke #7a8694 stroke-width 2 circle 24,26 24,6
    fill #b9c7da stroke none circle 24,26 24,14 fill none stroke #4a5057 stroke-width 2 circle 24,26 24,22"
draw RemovableDrive "fill #8d949c stroke #4a5057 stroke-width 2 roundrectangle 14,14 50,58 4,4
    fill #c4c9cf rectangle 22,4 42,14 fill #4a5057 stroke none rectangle 27,7 30,10 rectangle 34,7 37,10
    fill #39d353 circle 32,48 35,48"
draw Folder "fill #e0a526 stroke #9c6f12 stroke-width 2 polygon 4,14 24,14 30,20 60,20 60,56 4,56
    fill #f7c74a rectangle 4,24 60,56"
draw OpenFolder "fill #e0a526 stroke #9c6f12 stroke-width 2 polygon 4,14 24,14 30,20 56,20 56,56 4,56
    fill #fbe08a polygon 12,30 62,30 54,56 4,56"
draw File "$page stroke #9aa4b0 stroke-width 2 line 20,28 46,28 line 20,36 46,36 line 20,44 40,44"
draw Container "$page fill none stroke #7c5a10 stroke-width 4 arc 24,22 42,42 180,360
    fill #e3b341 stroke #7c5a10 stroke-width 2 roundrectangle 20,32 46,54 3,3
    fill #7c5a10 stroke none circle 33,41 35,41 rectangle 32,41 34,48"
draw Program "fill white stroke #2d4f80 stroke-width 2 rectangle 4,8 60,56
    fill #3d6fb6 stroke none rectangle 5,9 59,20 fill white rectangle 50,12 56,17
    fill #d7dde4 rectangle 10,26 28,50"
