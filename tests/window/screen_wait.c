/* Waits until the X screen shows a colour, or no longer shows it, looking ten
 * times a second through one connection. A shell loop would start xwd and an
 * ImageMagick process for every look, and on a busy machine those looks are
 * most of what a real-window test costs.
 *
 *   plumrae_screen_wait [--gone] [--fuzz PERCENT] [--area WxH+X+Y]
 *                       [--pid PID] [--seconds S] [--save FILE.ppm] COLOUR
 *
 * COLOUR is #RRGGBB. A pixel matches when its distance from COLOUR in the RGB
 * cube is at most PERCENT of the distance from black to white, as ImageMagick's
 * -fuzz counts it, so the scripts keep the tolerances they were written with.
 * Only the area is looked at (default: the whole screen); the frame saved is
 * the whole screen, the one in which the answer was found.
 *
 * Exit status: 0 once the colour shows (with --gone: no longer shows); 1 when
 * S seconds (default 30) pass first, or when PID has ended (gone, or a zombie
 * not yet reaped); 2 for a usage error or no display. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    int gone;
    double fuzz;             /* a fraction of the black-to-white distance */
    int x, y, width, height; /* width 0: the whole screen */
    const char* pid;
    double seconds;
    const char* save;
    unsigned red, green, blue;
} Options;

static int usage(void) {
    fprintf(stderr, "usage: plumrae_screen_wait [--gone] [--fuzz PERCENT] [--area WxH+X+Y] "
                    "[--pid PID] [--seconds S] [--save FILE.ppm] #RRGGBB\n");
    return 2;
}

static int parse_options(int argc, char** argv, Options* options) {
    memset(options, 0, sizeof *options);
    options->seconds = 30;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(arg, "--gone") == 0) {
            options->gone = 1;
            continue;
        }
        if (arg[0] == '#') {
            if (sscanf(arg, "#%2x%2x%2x", &options->red, &options->green, &options->blue) != 3)
                return 0;
            continue;
        }
        if (!value)
            return 0;
        ++i;
        if (strcmp(arg, "--fuzz") == 0)
            options->fuzz = strtod(value, NULL) / 100.0;
        else if (strcmp(arg, "--area") == 0) {
            if (sscanf(value, "%dx%d+%d+%d", &options->width, &options->height, &options->x,
                       &options->y) != 4)
                return 0;
        } else if (strcmp(arg, "--pid") == 0)
            options->pid = value;
        else if (strcmp(arg, "--seconds") == 0)
            options->seconds = strtod(value, NULL);
        else if (strcmp(arg, "--save") == 0)
            options->save = value;
        else
            return 0;
    }
    return 1;
}

/* Ended once its /proc entry is gone or says Z; an empty PID is no process. */
static int still_running(const char* pid) {
    char path[64], line[512];
    if (!pid)
        return 1;
    if (!*pid)
        return 0;
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* in = fopen(path, "r");
    if (!in)
        return 0;
    const size_t n = fread(line, 1, sizeof line - 1, in);
    fclose(in);
    line[n] = '\0';
    const char* end = strrchr(line, ')');
    return end && end[1] == ' ' && end[2] != 'Z' && end[2] != '\0';
}

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int channel(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return (int)(((pixel >> shift) & mask) * 255 / mask);
}

static void pixel_rgb(XImage* image, int x, int y, int rgb[3]) {
    const unsigned long pixel = XGetPixel(image, x, y);
    rgb[0] = channel(pixel, image->red_mask);
    rgb[1] = channel(pixel, image->green_mask);
    rgb[2] = channel(pixel, image->blue_mask);
}

static int area_shows(XImage* image, const Options* o) {
    int x0 = o->width ? o->x : 0, y0 = o->width ? o->y : 0;
    int x1 = o->width ? o->x + o->width : image->width;
    int y1 = o->width ? o->y + o->height : image->height;
    if (x1 > image->width)
        x1 = image->width;
    if (y1 > image->height)
        y1 = image->height;
    /* ImageMagick's rule: the squared distance at most 3 (fuzz * 255)^2. */
    const double reach = 3.0 * (o->fuzz * 255.0) * (o->fuzz * 255.0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int rgb[3];
            pixel_rgb(image, x, y, rgb);
            const double dr = rgb[0] - (int)o->red, dg = rgb[1] - (int)o->green,
                         db = rgb[2] - (int)o->blue;
            if (dr * dr + dg * dg + db * db <= reach)
                return 1;
        }
    return 0;
}

static void save_ppm(XImage* image, const char* path) {
    FILE* out = fopen(path, "wb");
    if (!out)
        return;
    fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            int rgb[3];
            pixel_rgb(image, x, y, rgb);
            fputc(rgb[0], out);
            fputc(rgb[1], out);
            fputc(rgb[2], out);
        }
    fclose(out);
}

/* A window mapped or destroyed under a look is no reason to stop looking. */
static int ignore_x_error(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options))
        return usage();
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "plumrae_screen_wait: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    const double end = now() + options.seconds;
    int status = 1;
    while (now() < end && still_running(options.pid)) {
        XImage* image =
            XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
        if (image) {
            const int found = area_shows(image, &options) != options.gone;
            if (found && options.save)
                save_ppm(image, options.save);
            XDestroyImage(image);
            if (found) {
                status = 0;
                break;
            }
        }
        nanosleep(&(struct timespec){0, 100 * 1000 * 1000}, NULL);
    }
    XCloseDisplay(display);
    return status;
}
