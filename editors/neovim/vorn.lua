-- vorn grammars in Neovim 0.8 or later, without plugins: `.vorn` files get the filetype `vorn`,
-- and `vim.lsp.start` attaches each buffer of it to the `vorn lsp` of its repository.
vim.filetype.add({ extension = { vorn = "vorn" } })
vim.api.nvim_create_autocmd("FileType", {
  pattern = "vorn",
  callback = function(args)
    local git = vim.fs.find(".git", { upward = true, path = vim.fs.dirname(args.file) })[1]
    vim.lsp.start({
      name = "vorn",
      cmd = { "vorn", "lsp" },
      root_dir = git and vim.fs.dirname(git) or vim.fn.getcwd(),
    })
    vim.bo[args.buf].commentstring = "// %s"
  end,
})
