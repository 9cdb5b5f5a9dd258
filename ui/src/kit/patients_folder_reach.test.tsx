import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";

import { invocar } from "../bridge/bridge";
import { instalarJanelaFalsa, removerJanelaFalsa } from "../test_support/fake_window";
import { useVersaoDosDados } from "./data_version";
import { textoNaSecao, trechoDaPastaForaDeAlcance, usePastaForaDeAlcance, VEJA_O_AVISO } from "./patients_folder_reach";

const FORA =
  "a pasta de pacientes /media/clinica/Pacientes não está acessível (arquivo ou pasta inexistente): confira se " +
  "o disco onde ela fica está conectado e se ela não foi renomeada ou movida, ou escolha a pasta certa em Configurações";

describe("o texto da pasta de pacientes fora de alcance", () => {
  test.each([
    // [what the program answered, the part the notice shows, what the section shows]
    [FORA, FORA, VEJA_O_AVISO],
    [`o banco não foi refeito (ficou como estava): ${FORA}`, FORA, `o banco não foi refeito (ficou como estava): ${VEJA_O_AVISO}`],
    // A patient's own folder, or a patients folder that changed, is no drive away.
    [
      "a pasta /p/Ana é um atalho (link simbólico) para /d, que não está acessível agora (x; um disco desconectado?)",
      null,
      "a pasta /p/Ana é um atalho (link simbólico) para /d, que não está acessível agora (x; um disco desconectado?)",
    ],
    [
      "o banco não foi refeito (ficou como estava): a pasta de pacientes mudou enquanto o banco era refeito (sumiu: Ana)",
      null,
      "o banco não foi refeito (ficou como estava): a pasta de pacientes mudou enquanto o banco era refeito (sumiu: Ana)",
    ],
    ["informe a pasta de pacientes em Configurações e o nome do paciente", null, "informe a pasta de pacientes em Configurações e o nome do paciente"],
  ])("%s", (texto, trecho, naSecao) => {
    expect(trechoDaPastaForaDeAlcance(texto)).toBe(trecho);
    expect(textoNaSecao(texto)).toBe(naSecao);
  });
});

describe("o aviso acompanha as respostas", () => {
  afterEach(removerJanelaFalsa);

  test("uma recusa o põe; a resposta de um comando que lê a pasta o tira e faz ler tudo de novo", async () => {
    let fora = true;
    const recusar = () => {
      throw `o banco não foi refeito (ficou como estava): ${FORA}`;
    };
    instalarJanelaFalsa({
      reconstruir_banco: recusar,
      ler_preferencias: () => ({}),
      listar_pacientes: () => (fora ? recusar() : []),
    });
    const { result } = renderHook(() => ({ texto: usePastaForaDeAlcance(), versao: useVersaoDosDados() }));
    expect(result.current.texto).toBeNull();
    const versao = result.current.versao;
    await act(() => invocar("reconstruir_banco").catch(() => {}));
    expect(result.current.texto).toBe(FORA);
    // A command that does not read the patients folder tells nothing of it.
    await act(() => invocar("ler_preferencias"));
    expect(result.current.texto).toBe(FORA);
    await act(() => invocar("listar_pacientes").catch(() => {}));
    expect(result.current.texto).toBe(FORA);
    expect(result.current.versao).toBe(versao);
    fora = false;
    await act(() => invocar("listar_pacientes"));
    expect(result.current.texto).toBeNull();
    expect(result.current.versao).toBe(versao + 1);
  });
});
