import type { SetStateAction } from "react";

import { invocar } from "../../bridge/bridge";
import { useConfirmarPaciente, useDonoDosDados } from "../../kit/accepted_patient";
import { useAcao, useComando } from "../../kit/command_hooks";
import { diaAoMeioDia, hojeLocal } from "../../kit/dates";
import { useRascunho } from "../../kit/drafts";
import { useForaDoEsperado } from "../../kit/ranges";
import { formatarNumero } from "../../kit/numbers";
import { AjudaDaMedida } from "../../widgets/AjudaDaMedida";
import { Aviso } from "../../widgets/Aviso";
import { usePergunta } from "../../widgets/DialogoDePergunta";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { textoDosPreenchidos } from "../../widgets/exam_texts";
import { EntreOsGrupos, EXTENSOES_DO_LAUDO, LerComIa, NotaDaLeitura, useLeituraDoLaudo } from "../../widgets/LerComIa";
import {
  APARELHOS_DE_DEXA,
  aparelhoDoLaudo,
  AVISOS_DE_DEXA,
  CAMPOS_DE_DEXA,
  CAMPOS_DE_GORDURA,
  casasDoIndice,
  DEXA_VAZIO,
  entradaDaDexa,
  ESTUDOS_DE_DEXA,
  formularioDaLeitura,
  MEDIDAS_DOS_INDICES_DEXA,
  referenciasDaDexa,
  ROTULOS_DOS_INDICES_DEXA,
  type AparelhoDeDexa,
  type AvaliacaoDexa,
  type FormularioDeDexa,
  type IndiceDexa,
  type LeituraDeDexa,
} from "./dexa_texts";
import "./dexa.css";

export type PropsDaSecaoDeDexa = { nome: string };

export function SecaoDeDexa({ nome }: PropsDaSecaoDeDexa) {
  // Kept for the patient while other sections are used; once stored it is
  // no longer unsaved, though it stays on screen.
  const [formulario, setFormulario, marcarGuardado] = useRascunho<{
    campos: FormularioDeDexa;
    aparelho: AparelhoDeDexa;
    converter: boolean;
    dia: string;
    leitura: LeituraDeDexa | null;
  }>(
    "dexa",
    { campos: DEXA_VAZIO, aparelho: "unknown", converter: true, dia: hojeLocal(), leitura: null },
    (f) => Object.values(f.campos).every((v) => String(v).trim() === ""),
  );
  const { campos, aparelho, converter, dia, leitura } = formulario;
  const setCampos = (m: SetStateAction<FormularioDeDexa>) =>
    setFormulario((f) => ({ ...f, campos: m instanceof Function ? m(f.campos) : m }));
  const setAparelho = (m: SetStateAction<AparelhoDeDexa>) =>
    setFormulario((f) => ({ ...f, aparelho: m instanceof Function ? m(f.aparelho) : m }));
  const setConverter = (v: boolean) => setFormulario((f) => ({ ...f, converter: v }));
  const setDia = (v: string) => setFormulario((f) => ({ ...f, dia: v }));
  const setLeitura = (l: LeituraDeDexa | null) => setFormulario((f) => ({ ...f, leitura: l }));
  const acao = useAcao();
  const antesDeGuardar = usePergunta(useDonoDosDados(nome));
  const confirmarPaciente = useConfirmarPaciente(nome);
  const foraDoEsperado = useForaDoEsperado(
    CAMPOS_DE_DEXA.map((c) => ({ rotulo: c.rotulo, valor: campos[c.chave], unidade: c.unidade, medida: c.medida })),
  );
  const laudo = useLeituraDoLaudo("PDF ou fotos do laudo de DEXA", EXTENSOES_DO_LAUDO, "ler_laudo_de_dexa");

  const input = entradaDaDexa(campos, aparelho, converter);
  const { dados: avaliacao, erro } = useComando<AvaliacaoDexa>("avaliar_dexa", { input });
  const temIndices = (avaliacao?.indices.length ?? 0) > 0;

  const ler = () =>
    acao.executar("Laudo lido.", async () => {
      const r = await laudo.ler<LeituraDeDexa>();
      if (!r) return null;
      setCampos(formularioDaLeitura(r));
      setAparelho((atual) => aparelhoDoLaudo(r.device, atual));
      if (r.examDate) setDia(r.examDate);
      setLeitura(r);
      return textoDosPreenchidos(r.filled.length, "campo preenchido", "campos preenchidos");
    });

  const guardar = () =>
    acao.executar("Guardado no histórico.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const data = diaAoMeioDia(dia);
      if (!data) throw "Informe a data do exame.";
      if (!(await antesDeGuardar.confirmarDia(dia, "O exame de DEXA", "Data do exame"))) return null;
      if (!(await antesDeGuardar.confirmarValores(foraDoEsperado))) return null;
      const origem = APARELHOS_DE_DEXA.find((a) => a.valor === aparelho)?.rotulo ?? "";
      const r = await invocar("guardar_dexa", { nome: paraQuem, input, data, origem });
      marcarGuardado();
      return r;
    });

  const limpar = () => {
    setCampos(DEXA_VAZIO);
    setLeitura(null);
  };

  return (
    <div className="dexa">
      <form className="formulario" onSubmit={(e) => e.preventDefault()}>
        <LerComIa
          lendo={laudo.lendo}
          aoLer={ler}
          descricao="O app lê o PDF ou a foto do laudo de DEXA e preenche os campos abaixo. Confira cada número com o documento antes de guardar."
        />
        <label className="campo">
          <span>Aparelho do laudo</span>
          <select value={aparelho} onChange={(e) => setAparelho(e.target.value as AparelhoDeDexa)}>
            {APARELHOS_DE_DEXA.map((a) => (
              <option key={a.valor} value={a.valor}>
                {a.rotulo}
              </option>
            ))}
          </select>
        </label>
        {aparelho === "hologicHorizonA" && (
          <label className="marcador">
            <input type="checkbox" checked={converter} onChange={(e) => setConverter(e.target.checked)} />
            Converter para o equivalente GE Lunar
          </label>
        )}
        <label className="campo">
          <span>Data do exame</span>
          <input type="date" value={dia} onChange={(e) => setDia(e.target.value)} />
        </label>
        {CAMPOS_DE_DEXA.map((c) => (
          <CampoNumerico
            key={c.chave}
            rotulo={c.rotulo}
            unidade={c.unidade}
            medida={c.medida}
            valor={campos[c.chave]}
            aoMudar={(t) => setCampos((f) => ({ ...f, [c.chave]: t }))}
          />
        ))}
        <div className="acoes">
          <button type="button" className="secundario" onClick={limpar}>
            Limpar
          </button>
          {temIndices && (
            <button type="button" className="secundario" onClick={guardar}>
              Guardar no histórico
            </button>
          )}
        </div>
        <Aviso estado={acao.estado} />
        {antesDeGuardar.dialogo}
        {erro && <p className="avisos">{erro}</p>}
        {leitura && (
          <NotaDaLeitura
            arquivos={leitura.files}
            modelo={leitura.model}
            convertido={leitura.convertedFromKg ? "valores vieram em quilo e foram convertidos para grama" : null}
            avisos={leitura.warnings}
          />
        )}
      </form>
      <div className="resultado" aria-live="polite">
        {!avaliacao || !temIndices ? (
          <p className="pendente">Preencha os valores do laudo de DEXA para calcular os índices.</p>
        ) : (
          <ResultadoDaDexa avaliacao={avaliacao} />
        )}
      </div>
    </div>
  );
}

function ResultadoDaDexa({ avaliacao }: { avaliacao: AvaliacaoDexa }) {
  return (
    <>
      {avaliacao.warnings.length > 0 && (
        <ul className="avisos">
          {avaliacao.warnings.map((w) => (
            <li key={w}>{AVISOS_DE_DEXA[w] ?? w}</li>
          ))}
        </ul>
      )}
      <table className="indices">
        <thead>
          <tr>
            <th>Índice</th>
            <th className="num">Valor</th>
            <th className="num">Corte</th>
            <th>Resultado</th>
            <th>Entre os grupos</th>
            <th className="num">Sens / Esp</th>
            <th>Fonte</th>
          </tr>
        </thead>
        <tbody>
          {avaliacao.indices.map((i) => (
            <LinhaDoIndiceDexa key={i.rule.id} indice={i} />
          ))}
        </tbody>
      </table>
      {avaliacao.calibrationApplied && <ValoresConvertidos usados={avaliacao.valuesUsed} />}
      {avaliacao.indices.some((i) => i.rule.id === "b2LegsToTotal") && (
        <p className="nota">
          Em Zevo 2022, pernas/total foi o único índice que separou quorlane de controles em todas as faixas de IMC.
          Valor abaixo de 0,383 torna o quorlane improvável (sensibilidade 0,95).
        </p>
      )}
      <p className="nota">
        A coluna “entre os grupos” situa o valor entre as médias publicadas de mulheres com quorlane e de controles
        (quorlane × controles, entre parênteses). Em Zerezer as médias vêm como faixa por categoria de IMC.
      </p>
      <p className="nota">
        Estudos caso-controle de centro único. Os índices apoiam, mas não substituem, o diagnóstico clínico.
      </p>
      <ol className="referencias">
        {referenciasDaDexa(avaliacao).map((r) => (
          <li key={r}>{r}</li>
        ))}
      </ol>
    </>
  );
}

function LinhaDoIndiceDexa({ indice }: { indice: IndiceDexa }) {
  const { rule } = indice;
  const casas = casasDoIndice(rule.cutoff);
  const medida = MEDIDAS_DOS_INDICES_DEXA[rule.id];
  return (
    <tr className={indice.suggestsQuorlane ? "sugere" : undefined}>
      <td>
        {ROTULOS_DOS_INDICES_DEXA[rule.id] ?? rule.id}
        {medida && <AjudaDaMedida medida={medida} />}
      </td>
      <td className="num">{formatarNumero(indice.value, casas)}</td>
      <td className="num">{`${rule.direction === "atLeast" ? "≥" : "≤"} ${formatarNumero(rule.cutoff, casas)}`}</td>
      <td>{indice.suggestsQuorlane ? "Sugere quorlane" : "Não sugere"}</td>
      <td>
        <EntreOsGrupos grupos={indice.groups} casas={casas} />
      </td>
      <td className="num">{`${formatarNumero(rule.sensitivity, 2)} / ${formatarNumero(rule.specificity, 2)}`}</td>
      <td>{ESTUDOS_DE_DEXA[rule.study]?.nome ?? rule.study}</td>
    </tr>
  );
}

function ValoresConvertidos({ usados }: { usados: AvaliacaoDexa["valuesUsed"] }) {
  const linhas = CAMPOS_DE_GORDURA.filter((c) => usados[c.chave] != null);
  if (linhas.length === 0) return null;
  return (
    <details className="convertidos">
      <summary>Valores usados, já convertidos para o equivalente GE Lunar</summary>
      <ul className="lista-simples">
        {linhas.map((c) => (
          <li key={c.chave}>{`${c.rotulo}: ${formatarNumero(usados[c.chave] as number, 0)} g`}</li>
        ))}
      </ul>
    </details>
  );
}
