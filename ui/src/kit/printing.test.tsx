import { expect, test } from "vitest";

import { adiada, instalarJanelaFalsa } from "../test_support/fake_window";
import { depoisDasImpressoes, imprimindo, imprimir, instalarImpressao } from "./printing";

const assentar = () => new Promise((r) => setTimeout(r, 0));
const deitadaNaPagina = () => document.body.classList.contains("folha-deitada");

// Each print as the window is asked for it: the sheet asked and whether the
// body had the landscape type then; the window says it is done when the
// test settles the print.
function janelaQueImprime() {
  const pedidas: [boolean, boolean][] = [];
  const emCurso: ReturnType<typeof adiada>[] = [];
  instalarJanelaFalsa({
    "plugin:window|print": ({ landscape }) => {
      pedidas.push([landscape === true, deitadaNaPagina()]);
      const impressao = adiada();
      emCurso.push(impressao);
      return impressao.promessa;
    },
  });
  return { pedidas, emCurso };
}

test("cada impressão pede a sua folha; o tipo deitado fica só até ela acabar, e a seguinte espera", async () => {
  const { pedidas, emCurso } = janelaQueImprime();
  const folha = imprimir({ deitada: true });
  const lista = imprimir();
  await assentar();
  expect(pedidas).toEqual([[true, true]]);
  expect(imprimindo()).toBe(true);

  emCurso[0].resolver(null);
  await folha;
  await assentar();
  // The list goes only once the sheet is done, upright and in the usual type.
  expect(pedidas).toEqual([
    [true, true],
    [false, false],
  ]);
  expect(imprimindo()).toBe(true);
  emCurso[1].resolver(null);
  await lista;
  await depoisDasImpressoes();
  expect(imprimindo()).toBe(false);
  expect(deitadaNaPagina()).toBe(false);
});

test("uma impressão que falha tira o tipo deitado e não prende a seguinte; window.print sai em pé", async () => {
  const { pedidas, emCurso } = janelaQueImprime();
  instalarImpressao();
  const folha = imprimir({ deitada: true });
  window.print();
  await assentar();
  emCurso[0].rejeitar("não consegui imprimir: sem papel");
  await expect(folha).rejects.toBe("não consegui imprimir: sem papel");
  await assentar();
  expect(deitadaNaPagina()).toBe(false);
  expect(pedidas).toEqual([
    [true, true],
    [false, false],
  ]);
  emCurso[1].resolver(null);
  await depoisDasImpressoes();
  expect(imprimindo()).toBe(false);
});
