/*
 * Relays MuPDF drawing calls to a target device and notes the pixel rectangles that visible images
 * cover on the way. create() builds the device and fills its callback table; the interpreter then
 * drives it, and most callbacks do nothing but hand their arguments to the target. fillImage() is
 * the one that records: it clips the image to the current scissor and gives the result to note(),
 * which writes into the caller's Areas. mask_depth, moved by beginMask() and endMask(), silences
 * it inside soft masks. Once the page has run, toImageRects() turns the noted areas into Qt
 * rectangles.
 */
#include "MupdfImageAreaDevice.h"

// Every callback passes the call on through the fz_* entry points, which
// keep the target's own clip stack as if the interpreter called it. This
// device's stack is kept by the same entry points on the calls it gets.

namespace {

// The device as MuPDF sees it, with fields of its own behind it. super has to stay the first
// member, because self() casts the fz_device pointer of a callback straight back to this struct.
// target and areas are borrowed: nothing here keeps or frees them, so both must outlive the
// device.
struct ForwardingDevice
{
    fz_device super;
    fz_device *target;
    MupdfImageAreaDevice::Areas *areas;
    int mask_depth; // inside begin_mask .. end_mask
};

ForwardingDevice *self(fz_device *dev)
{
    return reinterpret_cast<ForwardingDevice *>(dev);
}

// Adds one rectangle or, once all places are taken, widens the last one to enclose it. No image
// area is lost that way, but the last rectangle may then cover ground without images:
// (10,10)-(20,20) joined with (50,5)-(60,15) becomes (10,5)-(60,20).
void note(ForwardingDevice *dev, fz_irect rect)
{
    MupdfImageAreaDevice::Areas *areas = dev->areas;
    if (areas->count < MupdfImageAreaDevice::Areas::CAPACITY) {
        areas->rects[areas->count++] = rect;
        return;
    }
    fz_irect &last = areas->rects[areas->count - 1];
    last.x0 = fz_mini(last.x0, rect.x0);
    last.y0 = fz_mini(last.y0, rect.y0);
    last.x1 = fz_maxi(last.x1, rect.x1);
    last.y1 = fz_maxi(last.y1, rect.y1);
    areas->merged = true;
}

void fillImage(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, float alpha,
               fz_color_params params)
{
    ForwardingDevice *forwarding = self(dev);
    // The target draws first: if it throws, control leaves here and nothing is noted for an image
    // that failed.
    fz_fill_image(ctx, forwarding->target, image, ctm, alpha, params);
    if (forwarding->mask_depth > 0 || alpha <= 0.0f)
        return;
    // An image fills the unit square, so ctm maps that square to the place it covers; a rotated
    // image gives its bounding box. The scissor is asked of dev, whose own stack holds the clip in
    // force.
    const fz_rect shown = fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), fz_device_current_scissor(ctx, dev));
    if (fz_is_empty_rect(shown))
        return;
    // Rounded outwards to whole pixels, so partly covered edge pixels count: 10.3 to 19.2 becomes
    // 10 to 20.
    note(forwarding, fz_irect_from_rect(shown));
}

void fillPath(fz_context *ctx, fz_device *dev, const fz_path *path, int even_odd, fz_matrix ctm, fz_colorspace *cs,
              const float *color, float alpha, fz_color_params params)
{
    fz_fill_path(ctx, self(dev)->target, path, even_odd, ctm, cs, color, alpha, params);
}

void strokePath(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *stroke, fz_matrix ctm,
                fz_colorspace *cs, const float *color, float alpha, fz_color_params params)
{
    fz_stroke_path(ctx, self(dev)->target, path, stroke, ctm, cs, color, alpha, params);
}

void clipPath(fz_context *ctx, fz_device *dev, const fz_path *path, int even_odd, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_path(ctx, self(dev)->target, path, even_odd, ctm, scissor);
}

void clipStrokePath(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *stroke,
                    fz_matrix ctm, fz_rect scissor)
{
    fz_clip_stroke_path(ctx, self(dev)->target, path, stroke, ctm, scissor);
}

void fillText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm, fz_colorspace *cs,
              const float *color, float alpha, fz_color_params params)
{
    fz_fill_text(ctx, self(dev)->target, text, ctm, cs, color, alpha, params);
}

void strokeText(fz_context *ctx, fz_device *dev, const fz_text *text, const fz_stroke_state *stroke, fz_matrix ctm,
                fz_colorspace *cs, const float *color, float alpha, fz_color_params params)
{
    fz_stroke_text(ctx, self(dev)->target, text, stroke, ctm, cs, color, alpha, params);
}

void clipText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_text(ctx, self(dev)->target, text, ctm, scissor);
}

void clipStrokeText(fz_context *ctx, fz_device *dev, const fz_text *text, const fz_stroke_state *stroke,
                    fz_matrix ctm, fz_rect scissor)
{
    fz_clip_stroke_text(ctx, self(dev)->target, text, stroke, ctm, scissor);
}

void ignoreText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm)
{
    fz_ignore_text(ctx, self(dev)->target, text, ctm);
}

void fillShade(fz_context *ctx, fz_device *dev, fz_shade *shade, fz_matrix ctm, float alpha, fz_color_params params)
{
    fz_fill_shade(ctx, self(dev)->target, shade, ctm, alpha, params);
}

void fillImageMask(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, fz_colorspace *cs,
                   const float *color, float alpha, fz_color_params params)
{
    fz_fill_image_mask(ctx, self(dev)->target, image, ctm, cs, color, alpha, params);
}

void clipImageMask(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_image_mask(ctx, self(dev)->target, image, ctm, scissor);
}

void popClip(fz_context *ctx, fz_device *dev)
{
    fz_pop_clip(ctx, self(dev)->target);
}

void beginMask(fz_context *ctx, fz_device *dev, fz_rect area, int luminosity, fz_colorspace *cs, const float *bc,
               fz_color_params params)
{
    // A counter rather than a flag, since the content of one mask may use another.
    ++self(dev)->mask_depth;
    fz_begin_mask(ctx, self(dev)->target, area, luminosity, cs, bc, params);
}

void endMask(fz_context *ctx, fz_device *dev)
{
    // What ends here is the mask's definition. The content drawn through it afterwards is visible,
    // so its images are noted again.
    --self(dev)->mask_depth;
    fz_end_mask(ctx, self(dev)->target);
}

void beginGroup(fz_context *ctx, fz_device *dev, fz_rect area, fz_colorspace *cs, int isolated, int knockout,
                int blendmode, float alpha)
{
    fz_begin_group(ctx, self(dev)->target, area, cs, isolated, knockout, blendmode, alpha);
}

void endGroup(fz_context *ctx, fz_device *dev)
{
    fz_end_group(ctx, self(dev)->target);
}

int beginTile(fz_context *ctx, fz_device *dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id)
{
    // The answer has to travel back: a non-zero value tells the interpreter that the target has
    // the tile cached and its contents need not be sent.
    return fz_begin_tile_id(ctx, self(dev)->target, area, view, xstep, ystep, ctm, id);
}

void endTile(fz_context *ctx, fz_device *dev)
{
    fz_end_tile(ctx, self(dev)->target);
}

void renderFlags(fz_context *ctx, fz_device *dev, int set, int clear)
{
    fz_render_flags(ctx, self(dev)->target, set, clear);
}

void setDefaultColorspaces(fz_context *ctx, fz_device *dev, fz_default_colorspaces *colorspaces)
{
    fz_set_default_colorspaces(ctx, self(dev)->target, colorspaces);
}

void beginLayer(fz_context *ctx, fz_device *dev, const char *name)
{
    fz_begin_layer(ctx, self(dev)->target, name);
}

void endLayer(fz_context *ctx, fz_device *dev)
{
    fz_end_layer(ctx, self(dev)->target);
}

// Closing this device closes the target too. Dropping it does not drop the target, as no drop
// callback is set.
void closeDevice(fz_context *ctx, fz_device *dev)
{
    fz_close_device(ctx, self(dev)->target);
}

} // namespace

fz_device *MupdfImageAreaDevice::create(fz_context *ctx, fz_device *target, Areas *areas)
{
    // The struct comes zeroed, so a callback left unset below stays null and the fz_* entry points
    // pass over it.
    ForwardingDevice *dev = fz_new_derived_device(ctx, ForwardingDevice);
    dev->target = target;
    dev->areas = areas;
    dev->mask_depth = 0;
    // What the target asks of the interpreter, this device asks too.
    dev->super.hints = target->hints;
    // Hints and flags are copied once; a change made to the target after this point is not seen
    // here.
    dev->super.flags = target->flags;
    dev->super.close_device = closeDevice;
    dev->super.fill_path = fillPath;
    dev->super.stroke_path = strokePath;
    dev->super.clip_path = clipPath;
    dev->super.clip_stroke_path = clipStrokePath;
    dev->super.fill_text = fillText;
    dev->super.stroke_text = strokeText;
    dev->super.clip_text = clipText;
    dev->super.clip_stroke_text = clipStrokeText;
    dev->super.ignore_text = ignoreText;
    dev->super.fill_shade = fillShade;
    dev->super.fill_image = fillImage;
    dev->super.fill_image_mask = fillImageMask;
    dev->super.clip_image_mask = clipImageMask;
    dev->super.pop_clip = popClip;
    dev->super.begin_mask = beginMask;
    dev->super.end_mask = endMask;
    dev->super.begin_group = beginGroup;
    dev->super.end_group = endGroup;
    dev->super.begin_tile = beginTile;
    dev->super.end_tile = endTile;
    dev->super.render_flags = renderFlags;
    dev->super.set_default_colorspaces = setDefaultColorspaces;
    dev->super.begin_layer = beginLayer;
    dev->super.end_layer = endLayer;
    return &dev->super;
}

QList<QRect> MupdfImageAreaDevice::toImageRects(const Areas &areas, fz_irect origin)
{
    QList<QRect> rects;
    rects.reserve(areas.count);
    for (int i = 0; i < areas.count; ++i) {
        const fz_irect &rect = areas.rects[i];
        // Empty rectangles are dropped. An fz_irect ends one past its last pixel while the second
        // corner of a QRect is the last pixel itself, hence the - 1: x from 110 to 120 with origin
        // 100 gives 10 to 19, a width of 10.
        if (rect.x1 > rect.x0 && rect.y1 > rect.y0)
            rects.append(QRect(QPoint(rect.x0 - origin.x0, rect.y0 - origin.y0),
                               QPoint(rect.x1 - origin.x0 - 1, rect.y1 - origin.y0 - 1)));
    }
    return rects;
}
