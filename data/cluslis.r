# cluslis.r -- groups similar items for Tesselo's comparative analysis.
#
# Tesselo sources this file when it connects to R and calls
#
#   cluslis(xx, phr, shortname, lim, returnall = TRUE)
#
# Arguments
#   xx         n x n matrix of similarity scores (alignment scores). Only the diagonal
#              and the entries above it are read; the program leaves zeros below.
#   phr        n labels, one per item; they become the labels of the tree.
#   shortname  a chant's short name or ""; kept in the result as `name`, nothing else.
#   lim        the cut level, 0 to 1 (values outside are taken as 0 or 1).
#   returnall  TRUE also returns the tree and the grouping.
#   engine     "fastcluster" (the default), or "agnes" of the cluster package, which
#              builds the same tree in time growing with n^3; tests compare the two.
#
# Method
#   1. Similarity. The upper triangle is mirrored into a symmetric matrix s. Each score
#      is normalised by the two self-scores: sim[i, j] = s[i, j] / sqrt(s[i, i] * s[j, j])
#      when both self-scores are positive, so that an item is as similar to itself as
#      possible (1) and long items do not outweigh short ones. A pair with a self-score
#      that is not positive (or a score that is not finite) has no basis for comparison
#      and gets similarity 0. The result is clamped to 0..1; sim[i, i] = 1.
#   2. Dissimilarity 1 - sim, clustered hierarchically by average linkage (UPGMA) with
#      fastcluster's hclust, in time and memory growing with n^2.
#   3. The tree is cut at dissimilarity 1 - lim: items join a group while the mean
#      similarity between the two sides of a merge is at least lim (within rounding).
#
# Value: a list with
#   arr    every member of every group of two or more items, one row per member, with
#          the columns group (1, 2, ...), member (1-based index into phr) and height
#          (the dissimilarity at which the member first joined other members of its
#          group). Groups come in order of size, largest first (equal sizes in the order
#          of the dendrogram); the rows of a group are adjacent and in dendrogram order.
#   arr2   one row per group with the same columns: the representative member, the one
#          with the highest mean similarity to the other members of its group (the
#          first in dendrogram order when several tie).
#   With returnall = TRUE also:
#   tree      the dendrogram as an "hclust" object (merge, height, order, labels = phr),
#             or NULL for fewer than two items;
#   grouping  for every item its group number in arr, 0 for an item left alone;
#             named by phr;
#   name, lim the short name and the cut level used.
#   When no group of two or more forms, arr and arr2 have no rows (still three columns).
#
# Speed and memory
#   The dissimilarities are built row by row of xx's upper triangle into one "dist"
#   vector of n(n-1)/2 values, with no n x n temporary (by Tesselo's own routine on
#   every core when it is there); fastcluster copies it once. The representatives are
#   chosen by Tesselo's own routine too, with no matrix per group. Inside Tesselo, items
#   whose scores are the same as an earlier item's (the same stretch of neumes found in
#   several chants) are clustered as one item of their number and joined to it at
#   height 0, which gives the same groups (ties aside) in far less time.
#   agnes and fastcluster give the same groups, heights and representatives; only the
#   order of members within a group, and of groups of equal size, may differ, as the
#   two order the leaves of a merge apiece.

cluslis <- function(xx, phr, shortname, lim, returnall = TRUE, engine = NULL) {
    xx <- as.matrix(xx)
    n <- nrow(xx)
    if (!is.numeric(xx) || ncol(xx) != n) {
        stop("cluslis: xx must be a square numeric matrix", call. = FALSE)
    }
    if (length(phr) != n) {
        stop("cluslis: phr must hold one label for each row of xx", call. = FALSE)
    }
    if (!is.numeric(lim) || length(lim) != 1L || is.na(lim)) {
        stop("cluslis: lim must be one number", call. = FALSE)
    }
    lim <- min(max(lim, 0), 1)
    if (is.null(engine)) {
        engine <- "fastcluster"
    }
    engine <- match.arg(engine, c("fastcluster", "agnes"))
    labels <- as.character(phr)
    name <- if (length(shortname) > 0L) as.character(shortname[[1L]]) else ""

    none <- matrix(numeric(0), 0L, 3L, dimnames = list(NULL, c("group", "member", "height")))
    result <- list(arr = none, arr2 = none)
    grouping <- stats::setNames(integer(n), labels)
    tree <- NULL

    if (n >= 2L) {
        root <- .cluslis_roots(xx)
        same <- if (engine == "fastcluster") .cluslis_same(xx, root) else NULL
        if (!is.null(same) && anyDuplicated(same) > 0L) {
            # Items with the same scores as an earlier one join it at height 0 and then
            # behave as one item of their number: the rest of the tree is built on one
            # item of each such set, weighted by its size, and the sets put back.
            keep <- which(same == seq_len(n))
            diss <- .cluslis_dissimilarity(xx, root, keep = keep)
            size <- tabulate(match(same, keep), length(keep))
            small <- if (length(keep) >= 2L) {
                fastcluster::hclust(diss, method = "average", members = size)
            } else {
                structure(list(merge = matrix(0L, 0L, 2L), height = numeric(0), order = 1L,
                               method = "average"), class = "hclust")
            }
            tree <- .cluslis_expand(small, same, keep)
        } else {
            diss <- .cluslis_dissimilarity(xx, root)
            tree <- if (engine == "agnes") {
                stats::as.hclust(cluster::agnes(diss, diss = TRUE, method = "average"))
            } else {
                fastcluster::hclust(diss, method = "average")
            }
        }
        # The dissimilarities (n^2 / 2 values) are given back now, not at R's next
        # collection, which may come only once the program has taken more memory.
        rm(diss)
        invisible(gc())
        tree$labels <- labels

        # Raw groups of the cut; merges exactly at the cut level join.
        cut <- stats::cutree(tree, h = 1 - lim + sqrt(.Machine$double.eps))
        size <- tabulate(cut, nbins = max(cut))
        ord <- tree$order
        kept <- which(size >= 2L)
        if (length(kept) > 0L) {
            # Number the groups of two or more by size, then by dendrogram position.
            firstSeen <- match(kept, cut[ord])
            kept <- kept[order(-size[kept], firstSeen)]
            number <- integer(length(size))
            number[kept] <- seq_along(kept)
            grouping[] <- number[cut]

            # Height of the merge that first joined each leaf to another item.
            merge <- tree$merge
            at <- which(merge < 0L)
            leafRow <- integer(n)
            leafRow[-merge[at]] <- (at - 1L) %% (n - 1L) + 1L
            leafHeight <- tree$height[leafRow]

            members <- ord[grouping[ord] > 0L]
            members <- members[order(grouping[members])]  # stable: keeps dendrogram order
            result$arr <- cbind(group = as.numeric(grouping[members]),
                                member = as.numeric(members),
                                height = leafHeight[members])
            dimnames(result$arr) <- dimnames(none)

            reps <- .cluslis_representatives(xx, root, members, grouping[members])
            result$arr2 <- cbind(group = as.numeric(seq_along(reps)),
                                 member = as.numeric(reps),
                                 height = leafHeight[reps])
            dimnames(result$arr2) <- dimnames(none)
        }
    }
    if (isTRUE(returnall)) {
        result$tree <- tree
        result$grouping <- grouping
        result$name <- name
        result$lim <- lim
    }
    result
}

# The square roots of the self-scores, NA where a self-score is not positive or not
# finite (such an item has no basis for comparison).
.cluslis_roots <- function(xx) {
    self <- as.double(diag(xx))
    self[!(is.finite(self) & self > 0)] <- NA_real_
    sqrt(self)
}

# Similarity in 0..1 of upper-triangle scores s against items with roots ri, rj.
.cluslis_normalise <- function(s, ri, rj) {
    sim <- as.double(s) / (ri * rj)
    sim[!is.finite(sim)] <- 0
    pmin(pmax(sim, 0), 1)
}

# 1 - similarity of every pair (see "Method" above) as a "dist" object, filled one
# row of the upper triangle at a time (dist order: (2,1), (3,1), ..., (3,2), ...).
# Inside Tesselo the program's own routine computes the same values on every core;
# native = FALSE (or plain R) takes the loop below.
# With keep (ascending item numbers), the dissimilarities among those items only.
.cluslis_dissimilarity <- function(xx, root, native = TRUE, keep = NULL) {
    if (!is.null(keep)) {
        keep <- as.integer(keep)
        if (anyNA(keep) || is.unsorted(keep, strictly = TRUE) ||
            (length(keep) > 0L && (keep[1L] < 1L || keep[length(keep)] > nrow(xx)))) {
            stop("cluslis: keep must hold ascending item numbers", call. = FALSE)
        }
        if (!(native && is.double(xx) && is.double(root) && length(root) == nrow(xx) &&
              is.loaded("tesselo_dissimilarity", PACKAGE = "(embedding)"))) {
            return(.cluslis_dissimilarity(xx[keep, keep, drop = FALSE], root[keep], FALSE))
        }
    }
    n <- if (is.null(keep)) nrow(xx) else length(keep)
    if (native && is.double(xx) && is.double(root) && length(root) == nrow(xx) &&
        is.loaded("tesselo_dissimilarity", PACKAGE = "(embedding)")) {
        d <- .Call("tesselo_dissimilarity", xx, root, keep, PACKAGE = "(embedding)")
    } else {
        d <- numeric(n * (n - 1) / 2)
        at <- 0
        for (j in seq_len(n - 1L)) {
            i <- (j + 1L):n
            d[at + seq_along(i)] <- 1 - .cluslis_normalise(xx[j, i], root[j], root[i])
            at <- at + length(i)
        }
    }
    # Attributes set one by one on the local vector, which structure() would copy.
    attr(d, "Size") <- n
    attr(d, "Diag") <- FALSE
    attr(d, "Upper") <- FALSE
    attr(d, "method") <- "cluslis"
    class(d) <- "dist"
    d
}

# For each item the first item whose scores with every item are the same as its own
# (itself when there is none), by Tesselo's own routine; NULL where it is not there,
# and then every item is clustered apart.
.cluslis_same <- function(xx, root) {
    if (is.double(xx) && is.double(root) && length(root) == nrow(xx) &&
        is.loaded("tesselo_same_items", PACKAGE = "(embedding)")) {
        .Call("tesselo_same_items", xx, root, PACKAGE = "(embedding)")
    } else {
        NULL
    }
}

# The tree of all n items from `small`, the tree of the items keep (one of each set of
# items with the same scores, `same` giving each item's first), each set first joined
# at height 0, its members in order, and then standing for its first item in `small`.
.cluslis_expand <- function(small, same, keep) {
    n <- length(same)
    members <- split(seq_len(n), factor(match(same, keep), levels = seq_along(keep)))
    chain <- n - length(keep)
    merge <- matrix(0L, n - 1L, 2L)
    stand <- -keep  # what stands for each item of small: a leaf, or its set's last merge
    row <- 0L
    for (g in which(lengths(members) > 1L)) {
        m <- members[[g]]
        rows <- row + seq_len(length(m) - 1L)
        merge[rows, 1L] <- c(-m[1L], -m[-(1:2)])
        merge[rows, 2L] <- c(-m[2L], rows[-length(rows)])
        row <- row + length(rows)
        stand[g] <- row
    }
    if (nrow(small$merge) > 0L) {
        inner <- small$merge
        inner[] <- ifelse(inner < 0L, stand[pmax(-inner, 1L)], inner + chain)
        swap <- inner[, 1L] > 0L & inner[, 2L] < 0L  # a leaf comes first, as in hclust
        inner[swap, ] <- inner[swap, 2:1]
        merge[chain + seq_len(nrow(inner)), ] <- inner
    }
    tree <- list(merge = merge, height = c(numeric(chain), small$height),
                 order = unlist(members[small$order], use.names = FALSE), labels = NULL,
                 method = small$method, call = small$call, dist.method = small$dist.method)
    class(tree) <- "hclust"
    tree
}

# For each group (the runs of equal numbers in the ascending `group`, whose members are
# the matching entries of `members`), the member with the highest mean similarity to
# the other members (the first when several tie); by Tesselo's own routine where it is
# there, which gives the same members; native = FALSE (or plain R) takes R's own code.
.cluslis_representatives <- function(xx, root, members, group, native = TRUE) {
    members <- as.integer(members)
    group <- as.integer(group)
    if (length(group) != length(members) || anyNA(group) || is.unsorted(group) ||
        anyNA(members) || any(members < 1L | members > nrow(xx))) {
        stop("cluslis: members must be item numbers with ascending group numbers", call. = FALSE)
    }
    if (native && is.double(xx) && is.double(root) && length(root) == nrow(xx) &&
        is.loaded("tesselo_representatives", PACKAGE = "(embedding)")) {
        return(.Call("tesselo_representatives", xx, root, members, group,
                     PACKAGE = "(embedding)"))
    }
    vapply(split(members, group), function(m) {
        inner <- .cluslis_block(xx, root, m)
        m[which.max(rowSums(inner) - diag(inner))]
    }, integer(1L), USE.NAMES = FALSE)
}

# The symmetric similarity matrix of the items m (ascending or not), diagonal 1.
.cluslis_block <- function(xx, root, m) {
    s <- xx[m, m, drop = FALSE]
    upper <- outer(m, m, "<=")
    s[!upper] <- t(s)[!upper]
    sim <- matrix(.cluslis_normalise(s, root[m], rep(root[m], each = length(m))),
                  length(m), length(m))
    diag(sim) <- 1
    sim
}

# Plots of a clustering
#
# cluslis_plot_file(file, format, size, pages, tree, heat) draws the pages named in
# `pages` ("tree", "heat") into `file`: format "pdf" (cairo, one page each, size in
# inches) or "png" (one page, size = c(width, height) in inches and c(..., dpi)). The
# device is closed however the drawing ends. `tree` and `heat` are the arguments of
# cluslis_draw_tree and cluslis_draw_heat. Tesselo passes every value by assignment.
cluslis_plot_file <- function(file, format, size, pages, tree, heat) {
    format <- match.arg(format, c("png", "pdf"))
    size <- as.double(size)
    if (format == "pdf") {
        grDevices::cairo_pdf(file, width = size[1L], height = size[2L], onefile = TRUE)
    } else {
        if (length(pages) != 1L) stop("cluslis: a png holds one page", call. = FALSE)
        grDevices::png(file, width = size[1L], height = size[2L], units = "in", res = size[3L],
                       type = "cairo")
    }
    device <- grDevices::dev.cur()
    on.exit(grDevices::dev.off(device))
    for (page in pages) {
        switch(page,
               tree = do.call(cluslis_draw_tree, tree),
               heat = do.call(cluslis_draw_heat, heat),
               stop("cluslis: no page ", page, call. = FALSE))
    }
    invisible(file)
}

# The dendrogram of `merge` and `height` (an hclust tree, leaves in `order`), leaves
# named by `labels` (shown when there are at most 120), with the cut at height `cut`
# drawn across. `main` and `sub` title it. The leaves of items hang down to 0; the
# leaves of groups (groups = TRUE) stand just below the merge that joins them, as the
# groups form below the cut.
cluslis_draw_tree <- function(merge, height, order, labels, cut, main, sub = "",
                              groups = FALSE) {
    n <- length(labels)
    graphics::par(mar = c(if (n <= 120L) 9 else 3, 4.5, 4, 1))
    if (n < 2L) {
        graphics::plot.new()
        graphics::title(main = main)
        graphics::mtext(sub, side = 3L, line = 0.5, cex = 0.8)
        graphics::text(0.5, 0.5, if (n == 1L) labels[1L] else "no group of two or more")
        return(invisible(NULL))
    }
    tree <- structure(list(merge = matrix(as.integer(merge), ncol = 2L),
                           height = as.double(height), order = as.integer(order),
                           labels = as.character(labels), method = "average"),
                      class = "hclust")
    shown <- n <= 120L
    graphics::plot(tree, labels = if (shown) tree$labels else FALSE,
                   hang = if (isTRUE(as.logical(groups))) 0.02 else -1, main = main, sub = "",
                   xlab = "",
                   ylab = "dissimilarity (1 - normalised score)",
                   cex = if (n <= 40L) 0.8 else 0.55)
    graphics::mtext(sub, side = 3L, line = 0.5, cex = 0.8)
    graphics::abline(h = cut, lty = 2L, col = "firebrick")
    graphics::mtext(sprintf("cluster limit %g %%", round(100 * (1 - cut))), side = 4L,
                    at = cut, line = 0, las = 0, cex = 0.7, col = "firebrick")
    invisible(NULL)
}

# The heat map of `sim`, an m x m matrix of normalised scores (0..1) of items in the
# dendrogram's order, the first at the top left; a box around each run of items of one
# group (`groups`, 0 for none); `labels` shown along the sides when m is at most 60.
cluslis_draw_heat <- function(sim, groups, labels, main, sub = "") {
    sim <- as.matrix(sim)
    m <- nrow(sim)
    colours <- grDevices::hcl.colors(100L, "YlOrRd", rev = TRUE)
    graphics::layout(matrix(1:2, 1L), widths = c(7, 1))
    on.exit(graphics::layout(1))
    shown <- m <= 60L
    margin <- if (shown) 8 else 2
    graphics::par(mar = c(margin, margin, 4, 1))
    if (m == 0L) {
        graphics::plot.new()
        graphics::title(main = main)
    } else {
        graphics::image(seq_len(m), seq_len(m), sim[, m:1, drop = FALSE], zlim = c(0, 1),
                        col = colours, axes = FALSE, xlab = "", ylab = "", useRaster = TRUE,
                        main = main)
        graphics::mtext(sub, side = 3L, line = 0.5, cex = 0.8)
        graphics::box()
        if (shown) {
            graphics::axis(1L, at = seq_len(m), labels = labels, las = 2L, cex.axis = 0.6)
            graphics::axis(2L, at = m:1, labels = labels, las = 1L, cex.axis = 0.6)
        }
        runs <- rle(as.integer(groups))
        ends <- cumsum(runs$lengths)
        starts <- ends - runs$lengths + 1L
        grouped <- runs$values > 0L
        if (any(grouped)) {
            graphics::rect(starts[grouped] - 0.5, m - ends[grouped] + 0.5,
                           ends[grouped] + 0.5, m - starts[grouped] + 1.5,
                           border = "steelblue4", lwd = 0.8)
        }
    }
    graphics::par(mar = c(margin, 1, 4, 3))
    graphics::image(1, seq(0, 1, length.out = 100L), matrix(seq(0, 1, length.out = 100L), 1L),
                    col = colours, axes = FALSE, xlab = "", ylab = "", useRaster = TRUE)
    graphics::axis(4L, las = 1L, cex.axis = 0.7)
    graphics::box()
    invisible(NULL)
}

# The functions above, compiled now: R would otherwise compile each in place on its
# first call, so that a workspace saved before a clustering and one saved after it
# would hold different bytes for the same functions.
local({
    home <- parent.env(environment())
    for (name in ls(home, all.names = TRUE, pattern = "cluslis")) {
        value <- get(name, envir = home)
        if (is.function(value)) {
            assign(name, compiler::cmpfun(value), envir = home)
        }
    }
})
