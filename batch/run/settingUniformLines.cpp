/*
 * Follows the uniform lines through a setting's pointer tree, borrowing the renderer's when it has
 * one and otherwise building one that lasts for this call.
 */
#include "batch/run/settingUniformLines.h"

#include <memory>
#include <new>

#include "output/silentStandardOutput.h"
#include "batch/run/settingRenderer.h"
#include "batch/run/settingRun.h"
#include "bsp/treeTooLarge.h"
#include "tracer/rayTracer.h"

bool measureUniformLines(CObject* fence, CLight* lights, const CTreeSetting& setting, const CBatchSettings& settings,
                         const CSettingRenderer& tree, CSettingResult& result)
{
    if (!settings.showsUniformLines())
        return true;
    try {
        // Owns only a tree built here; tracer may instead point at the renderer's, so it must
        // never be deleted.
        std::unique_ptr<CRayTracer> built;
        CRayTracer* tracer = tree.pointerTracer();
        if (tracer == nullptr) {
            // Silences the build alone: standard output is back before the lines are followed.
            const CSilentStandardOutput silence;
            built = std::make_unique<CRayTracer>(fence, 1, lights, settingTreeBuild(setting, settings));
            tracer = built.get();
        }
        result.uniform = uniformLineMeans(*tracer, CUniformLines(tracer->root->box, settings.uniformRays),
                                          settings.threads);
    } catch (const CTreeTooLarge& tooLarge) {
        result.failure = tooLarge.what();
        return false;
    } catch (const std::bad_alloc&) {
        result.failure = "out of memory for the uniform lines' tree (--uniform-rays 0 follows none)";
        return false;
    }
    return true;
}
