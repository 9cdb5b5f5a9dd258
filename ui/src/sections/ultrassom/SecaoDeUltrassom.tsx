import type { SetStateAction } from "react";

import { invocar } from "../../bridge/bridge";
import { useConfirmarPaciente, useDonoDosDados } from "../../kit/accepted_patient";
import { useRascunho } from "../../kit/drafts";
import { useForaDoEsperado } from "../../kit/ranges";
import { usePergunta } from "../../widgets/DialogoDePergunta";
import { useAcao, useComando } from "../../kit/command_hooks";
import { agoraLocal } from "../../kit/dates";
import { formatarNumero, formatarValor } from "../../kit/numbers";
import { AjudaDaMedida } from "../../widgets/AjudaDaMedida";
import { Aviso } from "../../widgets/Aviso";
import { CampoDaTabela } from "../../widgets/CampoNumerico";
import { diferencaEmTexto, LEITURAS_DA_ASSIMETRIA_NO_ULTRASSOM, textoDosPreenchidos } from "../../widgets/exam_texts";
import { EntreOsGrupos, EXTENSOES_DO_LAUDO, LerComIa, NotaDaLeitura, useLeituraDoLaudo } from "../../widgets/LerComIa";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import {
  corteDoSitio,
  formularioDaLeitura,
  GRAUS_NKVT,
  medidasDoFormulario,
  NOMES_DOS_SITIOS,
  REFERENCIA_DA_CLASSIFICACAO,
  REFERENCIA_DOS_CRITERIOS,
  regrasDosSitios,
  SITIOS_DE_ULTRASSOM,
  textoDoDesempenho,
  ULTRASSOM_VAZIO,
  type AvaliacaoDoUltrassom,
  type FormularioDeUltrassom,
  type LeituraDoUltrassom,
} from "./ultrasound_texts";

import "./ultrassom.css";

export type PropsDaSecaoDeUltrassom = { nome: string };

const DISCORDANTE = "Um lado acima do corte e o outro abaixo: repetir a medida antes de concluir.";
const mm = (v: number) => formatarValor(v, "mm");

export function SecaoDeUltrassom({ nome }: PropsDaSecaoDeUltrassom) {
  // Kept for the patient while other sections are used; once stored it is
  // no longer unsaved, though it stays on screen.
  const [formulario, setFormulario, marcarGuardado] = useRascunho<{
    campos: FormularioDeUltrassom;
    nkvt: string;
    leitura: LeituraDoUltrassom | null;
  }>("ultrassom", { campos: ULTRASSOM_VAZIO, nkvt: "", leitura: null }, (f) =>
    Object.values(f.campos).every((v) => String(v).trim() === "") && f.nkvt === "",
  );
  const { campos, nkvt, leitura } = formulario;
  const setCampos = (m: SetStateAction<FormularioDeUltrassom>) =>
    setFormulario((f) => ({ ...f, campos: m instanceof Function ? m(f.campos) : m }));
  const setNkvt = (v: string) => setFormulario((f) => ({ ...f, nkvt: v }));
  const setLeitura = (l: LeituraDoUltrassom | null) => setFormulario((f) => ({ ...f, leitura: l }));
  const acao = useAcao();
  const antesDeGuardar = usePergunta(useDonoDosDados(nome));
  const confirmarPaciente = useConfirmarPaciente(nome);
  const foraDoEsperado = useForaDoEsperado(
    SITIOS_DE_ULTRASSOM.flatMap((s) => [
      { rotulo: `${s.rotulo}, direita`, valor: campos[s.direita], unidade: "mm", medida: "thicknessMm" },
      { rotulo: `${s.rotulo}, esquerda`, valor: campos[s.esquerda], unidade: "mm", medida: "thicknessMm" },
    ]),
  );
  const laudo = useLeituraDoLaudo("PDF ou fotos do laudo de ultrassom", EXTENSOES_DO_LAUDO, "ler_laudo_de_ultrassom");

  const medidas = medidasDoFormulario(campos, nkvt);
  const { dados: avaliacao, erro } = useComando<AvaliacaoDoUltrassom>("avaliar_ultrassom", { medidas });
  const medidos = avaliacao?.measurements ?? [];
  const grau = GRAUS_NKVT.find((g) => g.valor === nkvt);

  const ler = () =>
    acao.executar("Laudo lido.", async () => {
      const r = await laudo.ler<LeituraDoUltrassom>();
      if (!r) return null;
      setCampos(formularioDaLeitura(r));
      if (r.measurements?.nkvt) setNkvt(r.measurements.nkvt);
      setLeitura(r);
      return textoDosPreenchidos(r.filled.length, "campo preenchido", "campos preenchidos");
    });
  const guardar = () =>
    acao.executar("Guardado no histórico.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      if (!(await antesDeGuardar.confirmarValores(foraDoEsperado))) return null;
      const r = await invocar("guardar_ultrassom", { nome: paraQuem, medidas, data: agoraLocal() });
      marcarGuardado();
      return r;
    });
  const limpar = () => {
    setCampos(ULTRASSOM_VAZIO);
    setNkvt("");
    setLeitura(null);
  };

  return (
    <div className="colunas colunas-largas">
      <Painel
        titulo="Espessura derme-subcutâneo"
        acao={
          <div className="acoes">
            {medidos.length > 0 && (
              <button type="button" className="secundario" onClick={guardar}>
                Guardar no histórico
              </button>
            )}
            <button type="button" className="secundario" onClick={limpar}>
              Limpar
            </button>
          </div>
        }
      >
        <LerComIa
          lendo={laudo.lendo}
          aoLer={ler}
          descricao="O app lê o PDF ou a foto do laudo de ultrassom e preenche as espessuras. Confira cada número com o documento antes de guardar."
        />
        <Aviso estado={acao.estado} />
        {antesDeGuardar.dialogo}
        {erro && <p className="avisos">{erro}</p>}
        {leitura && (
          <NotaDaLeitura
            arquivos={leitura.files}
            modelo={leitura.model}
            convertido={leitura.convertedFromCm ? "valores vieram em centímetro e foram convertidos" : null}
            avisos={leitura.warnings}
          />
        )}
        <p className="nota">
          Medida perpendicular com transdutor linear de alta frequência, da superfície da pele à fáscia profunda.
        </p>
        <table className="sitios">
          <thead>
            <tr>
              <th>Sítio</th>
              <th>Direita</th>
              <th>Esquerda</th>
              <th className="num">Corte</th>
            </tr>
          </thead>
          <tbody>
            {SITIOS_DE_ULTRASSOM.map((s) => (
              <tr key={s.sitio}>
                <td title={s.dica}>{s.rotulo}</td>
                {[s.direita, s.esquerda].map((chave) => (
                  <td key={chave}>
                    <CampoDaTabela
                      valor={campos[chave]}
                      medida="thicknessMm"
                      aoMudar={(t) => setCampos((f) => ({ ...f, [chave]: t }))}
                    />
                  </td>
                ))}
                <td className="num">
                  {formatarNumero(corteDoSitio(s.sitio, avaliacao), 1)} <small>mm</small>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        <label className="campo">
          <span>Classificação qualitativa (NKVT)</span>
          <select value={nkvt} onChange={(e) => setNkvt(e.target.value)}>
            <option value="">não avaliada</option>
            {GRAUS_NKVT.map((g) => (
              <option key={g.valor} value={g.valor}>
                {g.rotulo}
              </option>
            ))}
          </select>
        </label>
        {grau && <p className="nota">{grau.descricao}</p>}
      </Painel>
      <Painel titulo="Interpretação">
        {medidos.length === 0 && (
          <p className="pendente">
            Informe pelo menos uma espessura. O ponto pré-tibial, nos dois lados, é o que mais pesa.
          </p>
        )}
        {avaliacao && <Interpretacao avaliacao={avaliacao} />}
        <ol className="referencias">
          <li>{REFERENCIA_DOS_CRITERIOS}</li>
          {grau && <li>{REFERENCIA_DA_CLASSIFICACAO}</li>}
        </ol>
      </Painel>
    </div>
  );
}

function Interpretacao({ avaliacao }: { avaliacao: AvaliacaoDoUltrassom }) {
  const { measurements: medidos, asymmetry: assimetrias } = avaliacao;
  return (
    <>
      {avaliacao.pretibialMeanMm != null && (
        <LinhaDoLaudo
          rotulo="Pré-tibial, média dos lados"
          valor={mm(avaliacao.pretibialMeanMm)}
          nota={
            (avaliacao.pretibialAboveCutoff
              ? "acima do corte nos dois lados, compatível com quorlane"
              : "abaixo do corte em pelo menos um lado") +
            (avaliacao.pretibialDifferenceMm != null
              ? ` · diferença entre os lados de ${mm(avaliacao.pretibialDifferenceMm)}`
              : "")
          }
          destaque
        />
      )}
      {medidos.length > 0 && (
        <table className="segmentos">
          <thead>
            <tr>
              <th>Sítio</th>
              <th>Lado</th>
              <th className="num">Espessura</th>
              <th className="num">Corte</th>
              <th>Resultado</th>
              <th>Entre os grupos</th>
            </tr>
          </thead>
          <tbody>
            {medidos.map((m) => (
              <tr key={`${m.site}-${m.side}`} className={m.aboveCutoff ? "sugere" : undefined}>
                <td>
                  {NOMES_DOS_SITIOS[m.site] ?? m.site}
                  {m.site === "pretibial" && <AjudaDaMedida medida="us_pretibial_media" />}
                </td>
                <td>{m.side === "right" ? "Direita" : "Esquerda"}</td>
                <td className="num">{mm(m.thicknessMm)}</td>
                <td className="num">{mm(m.rule.cutoffMm)}</td>
                <td>{m.aboveCutoff ? "Acima do corte" : "Abaixo do corte"}</td>
                <td>
                  <EntreOsGrupos grupos={m.groups} casas={1} unidade="mm" />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {assimetrias.length > 0 && (
        <table className="segmentos">
          <thead>
            <tr>
              <th>Assimetria</th>
              <th>Diferença entre os lados</th>
              <th>Leitura</th>
            </tr>
          </thead>
          <tbody>
            {assimetrias.map((a) => (
              <tr
                key={a.site}
                className={a.asymmetry.level === "relevant" || a.cutoffDiscordant ? "sugere" : undefined}
              >
                <td>{NOMES_DOS_SITIOS[a.site] ?? a.site}</td>
                <td>{diferencaEmTexto(a.asymmetry, "mm", 1)}</td>
                <td>{a.cutoffDiscordant ? DISCORDANTE : LEITURAS_DA_ASSIMETRIA_NO_ULTRASSOM[a.asymmetry.level]}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {medidos.length > 0 && (
        <>
          <p className="nota">
            “Entre os grupos” situa a espessura entre as médias de Dravell 2021 (quorlane × controles), com a faixa
            indo da média do lado direito à do esquerdo.
          </p>
          <details className="convertidos">
            <summary>Desempenho de cada sítio</summary>
            <ul className="lista-simples">
              {regrasDosSitios(medidos).map((r) => (
                <li key={r.site}>{textoDoDesempenho(r)}</li>
              ))}
            </ul>
          </details>
        </>
      )}
    </>
  );
}
