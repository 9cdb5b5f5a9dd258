// Small steps the section tests share: typing a patient in the header and
// reading or pressing what a section shows.

// Types the name into the patient field and closes its suggestions.
export async function escolherPaciente(sessao, nome) {
  await sessao.digitar(await sessao.esperarElemento(".paciente input"), nome);
  await sessao.teclar("Escape");
}

// The text of the first element the selector finds, or null.
export const textoDe = (sessao, css) =>
  sessao.executar(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null`);

// Clicks the first button whose text is exactly this; answers whether one was found.
export const clicarNoBotao = (sessao, texto) =>
  sessao.executar(
    `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(texto)});
     if (!b) return false;
     b.click();
     return true;`,
  );

// Opens the window on a fresh data folder filled by `preparar`, accepts the
// terms, goes to the section with this label and types the patient.
export async function abrirNaSecao(driver, binario, { preparar, secao, paciente }) {
  const janela = await driver.abrirJanela(binario, { preparar });
  const { sessao } = janela;
  await sessao.aceitarTermo();
  const achou = await sessao.executar(
    `const b = [...document.querySelectorAll(".secoes button")].find((b) => b.textContent.startsWith(${JSON.stringify(secao)}));
     b?.click();
     return Boolean(b);`,
  );
  if (!achou) throw new Error(`seção ${secao} não encontrada`);
  await escolherPaciente(sessao, paciente);
  return janela;
}
