# Writes the poem collections too big to commit into the folder named: a line
# of 10 MB, 100,000 poems, a title of 10,000 characters. A file already there
# is kept, so the replay makes them once per build tree.
import os
import sys

folder = sys.argv[1]


def write(name, text):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        with open(path + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(path + ".part", path)


write("ten_megabyte_line.txt", "x" * (10 * 1024 * 1024) + "\none\ntwo\nthree\n")
write("hundred_thousand_poems.txt", "Title\nfirst verse\nsecond verse\nthird verse\n" * 100000)
write("long_title.txt", "\u6885" * 10000 + "\none\ntwo\nthree\n")
